// The print preview document: paragraphs of text on pages with a page
// header and footer, laid out in a fixed-pitch font (the printers align their
// columns with blanks).  It needs no printer and no window: printers and
// reports write paragraphs into it, tests read its pages' lines, and the
// preview view, the printer and the PDF writer render its pages.
//
// Page header and footer follow one convention: the text left of "||" is the
// left part, the text after it the right part (right-aligned), and "%d"
// stands for the page number.
#pragma once

#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QRectF;

namespace dravin::preview {

// Left and right part of a header or footer text on page `page`.
struct BandText {
    QString left;
    QString right;
    bool operator==(const BandText &) const = default;
};
BandText SplitBand(const QString &text, int page);

// The date as page footers show it: "dd-mmm-yy" with English month names
// ("05-Mar-24").
QString FooterDate(const QDate &date);
// The footer every preview window sets: the date, then "|| Page %d " (the
// version history window leaves out the blank after the page number).
QString StandardFooter(const QDate &date, bool trailingBlank = true);

// True when every printable ASCII character of `font` advances by the same
// width on the page: columns aligned with blanks stay aligned.
bool HasEqualAdvances(const QFont &font);
// A font of `pointSize` points whose characters all advance alike: the
// system's fixed font when it is one in fact, else the first of the known
// monospaced families, else any installed family that is.  A font's own
// fixed-pitch flag is not trusted: some faces that answer to "Monospace"
// are proportional.
QFont FixedPitchFont(double pointSize);

// Settings a preview window applies to its document.  Every preview window
// applies Standard before it starts its document.
enum class PreviewSetting : int {
    Standard = 7,   // the page set-up of PageSetup::standard()
};

// Paper, margins and font of a document.  Lengths in points (1/72 inch).
struct PageSetup {
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;          // paper edge to header, body and footer
    QFont font;                 // fixed pitch; header and footer use it too
    // A4 portrait, margins of 12.7 mm at the sides and 15 mm at top and
    // bottom, a fixed-pitch font of 8 points.
    static PageSetup standard();
    // Page size in points, as oriented.
    QSizeF paperSize() const;
};

// One laid-out page: the header and footer as shown, and the body lines.
struct PageText {
    int number = 0;             // from 1
    BandText header;
    BandText footer;
    QStringList lines;
};

class PreviewDocument {
public:
    PreviewDocument();

    // Page header and footer texts (the "||" convention).
    void setHeader(const QString &text);
    void setFooter(const QString &text);
    const QString &header() const { return header_; }
    const QString &footer() const { return footer_; }

    void applySetting(PreviewSetting setting);
    void setPageSetup(const PageSetup &setup);
    const PageSetup &pageSetup() const { return setup_; }

    // Starts a new document: the previous paragraphs go.
    void startDoc();
    // Adds one paragraph; its line breaks (CR LF, LF or CR) start further
    // lines, so a text ending in a line break leaves an empty line after it.
    // Adding to a document that was not started starts it.
    void paragraph(const QString &text);
    // Ends the document; the pages are final.
    void endDoc();
    // Keeps every line on one printed line, so columns aligned with blanks
    // stay aligned: when the widest line is wider than the body, the page
    // turns to landscape, and when that is not enough the font gets smaller
    // (not below `minPointSize`; a line still wider then is broken).  Returns
    // whether the page set-up changed.
    bool fitWidestLine(double minPointSize = 5.0);
    // Width of the widest line written, in points of the current font.
    double widestLine() const;
    bool isOpen() const { return open_; }

    // The laid-out pages; a document without paragraphs has none.
    int pageCount() const;
    const QVector<PageText> &pages() const;
    // Every line written, before the split into pages (long lines as they
    // were written).
    const QStringList &lines() const { return lines_; }

    // Layout figures, from the font's metrics on a page of the set-up.
    double lineHeight() const;      // points
    int linesPerPage() const;
    double bodyWidth() const;       // points

    // Draws page `index` (from 0) scaled into `target` (device coordinates
    // of the painter).  Nothing is drawn for an index out of range.
    void renderPage(QPainter &painter, int index, const QRectF &target) const;

private:
    void layout() const;
    QStringList wrap(const QString &line) const;

    QString header_;
    QString footer_;
    PageSetup setup_;
    QStringList lines_;
    bool open_ = false;

    mutable bool dirty_ = true;
    mutable QVector<PageText> pages_;
    mutable double lineHeight_ = 0;
    mutable double ascent_ = 0;
    mutable int linesPerPage_ = 1;
};

} // namespace dravin::preview
