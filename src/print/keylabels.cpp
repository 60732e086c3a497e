#include "print/keylabels.h"

#include "core/linebuilder.h"
#include "platform/preview/document.h"
#include "platform/settings/settings.h"

#include <algorithm>

namespace dravin::print {

namespace {

const QString kOptionKey = QString::fromLatin1(settings::kKeyPath) + QStringLiteral("OPTION");
constexpr double kPointsPerMm = 72.0 / 25.4;

// A field of exactly `width` characters: a longer text is cut, since the
// label's frame cannot grow.
QString fit(const QString &text, int width)
{
    return padLeft(text.left(width), width);
}

QString labelText(const KeyLabel &l)
{
    return padRight(l.key.left(2), 2) + u' ' + fit(l.feature, kKeyLabelFeatureWidth) + u' ' + fit(l.value, kKeyLabelValueWidth);
}

int labelWidth()
{
    return 2 + 1 + kKeyLabelFeatureWidth + 1 + kKeyLabelValueWidth;
}

} // namespace

QVector<KeyLabel> KeyLabelsOf(const PrintGrid &grid)
{
    QVector<KeyLabel> labels;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r)
        labels << KeyLabel{grid.cell(r, 0), grid.cell(r, 1), grid.cell(r, 2)};
    return labels;
}

QStringList KeyLabelLines(const QVector<KeyLabel> &labels)
{
    if (labels.isEmpty())
        return {};
    const int strips = (labels.size() + kKeyLabelsPerStrip - 1) / kKeyLabelsPerStrip;
    const int deepest = std::min<int>(labels.size(), kKeyLabelsPerStrip);
    const QString frame = u'+' + QString(labelWidth() + 2, u'-') + u'+';
    const QString noFrame(frame.size(), u' ');
    const QString gap(kKeyLabelStripGap, u' ');
    QStringList lines;
    // Line 2k is the frame above label k of every strip, line 2k + 1 the
    // label; a strip shorter than the deepest leaves its place blank.
    for (int k = 0; k <= deepest; ++k) {
        QStringList frames, texts;
        for (int s = 0; s < strips; ++s) {
            const int index = s * kKeyLabelsPerStrip + k;
            const bool above = index - 1 < labels.size() && k > 0;
            const bool here = k < kKeyLabelsPerStrip && index < labels.size();
            frames << (above || here ? frame : noFrame);
            texts << (here ? QStringLiteral("| ") + labelText(labels[index]) + QStringLiteral(" |") : noFrame);
        }
        lines << frames.join(gap);
        if (k < deepest)
            lines << texts.join(gap);
    }
    for (QString &l : lines) {
        while (l.endsWith(u' '))
            l.chop(1);
    }
    return lines;
}

std::optional<double> ParseKeyLabelMargin(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !(v >= 0.0 && v <= kMaxKeyLabelMargin))
        return std::nullopt;
    return v;
}

KeyLabelMargins LoadKeyLabelMargins()
{
    return {settings::GetRegString(kOptionKey, QStringLiteral("TOPMARGIN")).value_or(QString()),
            settings::GetRegString(kOptionKey, QStringLiteral("LEFTMARGIN")).value_or(QString())};
}

void SaveKeyLabelMargins(const KeyLabelMargins &margins)
{
    settings::SetRegString(kOptionKey, QStringLiteral("TOPMARGIN"), margins.top);
    settings::SetRegString(kOptionKey, QStringLiteral("LEFTMARGIN"), margins.left);
}

preview::PageSetup KeyLabelPageSetup(const preview::PageSetup &base, const KeyLabelMargins &margins)
{
    preview::PageSetup setup = base;
    if (const auto top = ParseKeyLabelMargin(margins.top))
        setup.margins.setTop(*top * kPointsPerMm);
    if (const auto left = ParseKeyLabelMargin(margins.left))
        setup.margins.setLeft(*left * kPointsPerMm);
    return setup;
}

void ComposeKeyLabels(preview::PreviewDocument &doc, const PrintSnapshot &snapshot)
{
    doc.setHeader(QString());
    doc.setFooter(QString());
    doc.startDoc();
    for (const QString &line : KeyLabelLines(KeyLabelsOf(snapshot.grid)))
        doc.paragraph(line);
    doc.endDoc();
}

} // namespace dravin::print
