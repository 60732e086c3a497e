#include "platform/preview/document.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace dravin::preview {

namespace {

// The layout is measured on an image of printer resolution, so that the
// figures do not depend on the screen and scale to every device.
constexpr int kMeasureDpi = 1200;
constexpr double kPointsPerPixel = 72.0 / kMeasureDpi;
constexpr double kPointsPerMm = 72.0 / 25.4;

const QPaintDevice *measureDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

QFontMetricsF measure(const QFont &font)
{
    return QFontMetricsF(font, measureDevice());
}

double advance(const QFontMetricsF &fm, const QString &text)
{
    return fm.horizontalAdvance(text) * kPointsPerPixel;
}

// Header band: one line, a rule, half a line of space; the footer band the
// same upside down.
constexpr double kBandLines = 1.5;
constexpr double kRuleAt = 1.2;     // rule, in lines from the band's text edge

QFont pageFont(const QString &family, double pointSize)
{
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    f.setPointSizeF(pointSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

bool HasEqualAdvances(const QFont &font)
{
    const QFontMetricsF fm = measure(font);
    const double width = fm.horizontalAdvance(QChar(u' '));
    if (width <= 0)
        return false;
    for (char16_t c = 0x21; c <= 0x7E; ++c) {
        if (std::abs(fm.horizontalAdvance(QChar(c)) - width) > width * 1e-3)
            return false;
    }
    return true;
}

QFont FixedPitchFont(double pointSize)
{
    // The family is looked for once; the installed fonts do not change while
    // the tool runs.
    static const QString family = [] {
        QStringList candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
        candidates << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
                   << QStringLiteral("Noto Sans Mono") << QStringLiteral("Noto Mono")
                   << QStringLiteral("Nimbus Mono PS") << QStringLiteral("FreeMono")
                   << QStringLiteral("Courier New") << QStringLiteral("Monospace");
        for (const QString &f : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(f))
                candidates << f;
        for (const QString &f : candidates)
            if (HasEqualAdvances(pageFont(f, 8)))
                return f;
        return candidates.first();
    }();
    return pageFont(family, pointSize);
}

BandText SplitBand(const QString &text, int page)
{
    QString t = text;
    t.replace(QLatin1String("%d"), QString::number(page));
    const int bar = t.indexOf(QLatin1String("||"));
    if (bar < 0)
        return {t, {}};
    return {t.left(bar), t.mid(bar + 2)};
}

QString FooterDate(const QDate &date)
{
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yy"));
}

QString StandardFooter(const QDate &date, bool trailingBlank)
{
    return FooterDate(date) + (trailingBlank ? QStringLiteral("|| Page %d ") : QStringLiteral("|| Page %d"));
}

PageSetup PageSetup::standard()
{
    PageSetup s;
    s.pageSize = QPageSize(QPageSize::A4);
    s.orientation = QPageLayout::Portrait;
    // Side margins of half an inch and an 8-point font give some 108
    // columns, room for the widest lines the listings write.
    const double side = 12.7 * kPointsPerMm;
    const double edge = 15 * kPointsPerMm;
    s.margins = QMarginsF(side, edge, side, edge);
    s.font = FixedPitchFont(8);
    return s;
}

QSizeF PageSetup::paperSize() const
{
    const QSizeF portrait = pageSize.size(QPageSize::Point);
    return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

PreviewDocument::PreviewDocument() : setup_(PageSetup::standard()) {}

void PreviewDocument::setHeader(const QString &text)
{
    header_ = text;
    dirty_ = true;
}

void PreviewDocument::setFooter(const QString &text)
{
    footer_ = text;
    dirty_ = true;
}

void PreviewDocument::applySetting(PreviewSetting setting)
{
    switch (setting) {
    case PreviewSetting::Standard:
        setPageSetup(PageSetup::standard());
        break;
    }
}

void PreviewDocument::setPageSetup(const PageSetup &setup)
{
    setup_ = setup;
    dirty_ = true;
}

void PreviewDocument::startDoc()
{
    lines_.clear();
    open_ = true;
    dirty_ = true;
}

void PreviewDocument::paragraph(const QString &text)
{
    if (!open_)
        startDoc();
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    lines_ += text.split(breaks);
    dirty_ = true;
}

void PreviewDocument::endDoc()
{
    open_ = false;
    layout();
}

double PreviewDocument::widestLine() const
{
    const QFontMetricsF fm = measure(setup_.font);
    double widest = 0;
    for (const QString &line : lines_)
        widest = std::max(widest, advance(fm, line));
    return widest;
}

bool PreviewDocument::fitWidestLine(double minPointSize)
{
    auto fits = [this] { return widestLine() <= bodyWidth() + 1e-6; };
    if (fits())
        return false;
    PageSetup s = setup_;
    if (s.orientation == QPageLayout::Portrait) {
        s.orientation = QPageLayout::Landscape;
        setPageSetup(s);
        if (fits())
            return true;
    }
    // Advances scale with the point size; step down from the estimate until
    // the widest line fits.
    double size = std::floor(s.font.pointSizeF() * bodyWidth() / widestLine() * 10.0) / 10.0;
    for (size = std::max(size, minPointSize);; size = std::max(size - 0.1, minPointSize)) {
        s.font.setPointSizeF(size);
        setPageSetup(s);
        if (fits() || size <= minPointSize)
            break;
    }
    return true;
}

int PreviewDocument::pageCount() const
{
    return pages().size();
}

const QVector<PageText> &PreviewDocument::pages() const
{
    layout();
    return pages_;
}

double PreviewDocument::lineHeight() const
{
    layout();
    return lineHeight_;
}

int PreviewDocument::linesPerPage() const
{
    layout();
    return linesPerPage_;
}

double PreviewDocument::bodyWidth() const
{
    const QSizeF paper = setup_.paperSize();
    return std::max(1.0, paper.width() - setup_.margins.left() - setup_.margins.right());
}

QStringList PreviewDocument::wrap(const QString &line) const
{
    const QFontMetricsF fm = measure(setup_.font);
    const double width = bodyWidth() + 1e-6;
    // Only the piece being cut is measured, never the rest of the line: the
    // piece's length is found by doubling a trial length until it no longer
    // fits, then halving between the last two, so a line costs time in
    // proportion to its length.
    auto fits = [&](qsizetype from, qsizetype count) { return advance(fm, line.mid(from, count)) <= width; };
    QStringList out;
    const qsizetype size = line.size();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype left = size - at;
        // The longest start of the rest that fits (at least one character).
        qsizetype lo = 1;
        qsizetype hi = 1;
        while (hi < left && fits(at, hi)) {
            lo = hi;
            hi = std::min(hi * 2, left);
        }
        if (hi == left && fits(at, hi)) {
            out << line.mid(at);
            return out;
        }
        // lo fits (or is the single character kept anyway), hi does not.
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (fits(at, mid))
                lo = mid;
            else
                hi = mid;
        }
        qsizetype cut = lo;
        // Never half of a surrogate pair.
        if (cut < left && line.at(at + cut).isLowSurrogate() && cut > 1)
            --cut;
        // Break after the last blank when there is one, so words stay whole.
        const qsizetype blank = QStringView(line).mid(at, cut).lastIndexOf(u' ');
        if (blank > 0 && blank < cut)
            cut = blank + 1;
        out << line.mid(at, cut);
        at += cut;
    }
    if (out.isEmpty())
        out << line;
    return out;
}

void PreviewDocument::layout() const
{
    if (!dirty_)
        return;
    dirty_ = false;
    pages_.clear();

    const QFontMetricsF fm = measure(setup_.font);
    lineHeight_ = std::max(1.0, fm.lineSpacing() * kPointsPerPixel);
    ascent_ = fm.ascent() * kPointsPerPixel;
    const QSizeF paper = setup_.paperSize();
    const double body = paper.height() - setup_.margins.top() - setup_.margins.bottom()
                        - 2 * kBandLines * lineHeight_;
    linesPerPage_ = std::max(1, static_cast<int>(std::floor(body / lineHeight_ + 1e-9)));

    QStringList all;
    for (const QString &line : lines_)
        all += wrap(line);

    for (int at = 0, number = 1; at < all.size(); at += linesPerPage_, ++number) {
        PageText page;
        page.number = number;
        page.header = SplitBand(header_, number);
        page.footer = SplitBand(footer_, number);
        page.lines = all.mid(at, linesPerPage_);
        pages_.append(page);
    }
}

void PreviewDocument::renderPage(QPainter &painter, int index, const QRectF &target) const
{
    const QVector<PageText> &all = pages();
    if (index < 0 || index >= all.size() || !painter.device())
        return;
    const PageText &page = all[index];
    const QSizeF paper = setup_.paperSize();
    const QMarginsF &m = setup_.margins;

    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / paper.width(), target.height() / paper.height());

    // The painter now works in points; the font is sized so that it measures
    // its point size in those units on whatever device this is.
    QFont font = setup_.font;
    const int dpi = painter.device()->logicalDpiY() > 0 ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(setup_.font.pointSizeF() * 72.0 / dpi);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0.5));
    const QFontMetricsF fm(font, painter.device());

    const double left = m.left();
    const double right = paper.width() - m.right();
    auto band = [&](const BandText &text, double top) {
        const double baseline = top + ascent_;
        if (!text.left.isEmpty())
            painter.drawText(QPointF(left, baseline), text.left);
        if (!text.right.isEmpty())
            painter.drawText(QPointF(right - fm.horizontalAdvance(text.right), baseline), text.right);
    };

    const double headerTop = m.top();
    band(page.header, headerTop);
    const double headerRule = headerTop + kRuleAt * lineHeight_;
    painter.drawLine(QPointF(left, headerRule), QPointF(right, headerRule));

    const double footerTop = paper.height() - m.bottom() - lineHeight_;
    band(page.footer, footerTop);
    const double footerRule = footerTop - (kRuleAt - 1.0) * lineHeight_;
    painter.drawLine(QPointF(left, footerRule), QPointF(right, footerRule));

    double top = m.top() + kBandLines * lineHeight_;
    for (const QString &line : page.lines) {
        if (!line.isEmpty())
            painter.drawText(QPointF(left, top + ascent_), line);
        top += lineHeight_;
    }
    painter.restore();
}

} // namespace dravin::preview
