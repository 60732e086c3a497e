// Key labels of the key programming sheets 722 and 723 for the 8-key and
// 44-key telephones: one page of label strips, one label per key with the key
// number, the feature name and its value as the sheet shows them, laid into
// a preview document whose top and left margins the user sets.  The layout
// is described in docs/printing.md.
#pragma once

#include "print/snapshot.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace dravin::preview {
class PreviewDocument;
struct PageSetup;
}

namespace dravin::print {

struct KeyLabel {
    QString key;        // the key number (column 0)
    QString feature;    // the feature name (column 1)
    QString value;      // the value (column 2)
};

// One label per data row of the key sheet, in row order.
QVector<KeyLabel> KeyLabelsOf(const PrintGrid &grid);

// Label geometry in characters of the document's fixed-pitch font.
inline constexpr int kKeyLabelFeatureWidth = 11;
inline constexpr int kKeyLabelValueWidth = 7;
inline constexpr int kKeyLabelsPerStrip = 22;
inline constexpr int kKeyLabelStripGap = 4;

// The lines of the label strips: strips of up to kKeyLabelsPerStrip labels
// side by side, each label a framed line, frames shared between neighbours.
QStringList KeyLabelLines(const QVector<KeyLabel> &labels);

// The margins of the label page, in millimetres.
inline constexpr double kMaxKeyLabelMargin = 50.0;
// The margin a text gives: a number from 0 to kMaxKeyLabelMargin ("," taken
// as the decimal point); std::nullopt for any other text.  An empty text
// gives std::nullopt too: the page's own margin stands.
std::optional<double> ParseKeyLabelMargin(const QString &text);

// The margins as typed, from the settings (OPTION, TOPMARGIN and LEFTMARGIN);
// a missing value reads as empty text.
struct KeyLabelMargins {
    QString top;
    QString left;
};
KeyLabelMargins LoadKeyLabelMargins();
void SaveKeyLabelMargins(const KeyLabelMargins &margins);

// The page set-up with the margins applied: a margin that parses replaces
// the page's top (left) margin; another text leaves it as it is.
preview::PageSetup KeyLabelPageSetup(const preview::PageSetup &base, const KeyLabelMargins &margins);

// Fills the document anew with the label page of the key sheet.
void ComposeKeyLabels(preview::PreviewDocument &doc, const PrintSnapshot &snapshot);

} // namespace dravin::print
