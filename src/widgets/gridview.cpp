#include "widgets/gridview.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <algorithm>
#include <utility>

namespace dravin::grid {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kTextMargin = 3;

// Key codes the view acts on.
enum : int {
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyPageUp = 33,
    kKeyPageDown = 34,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
};

// The drop-down editor.  It remembers that its list has just closed, so
// that a choice made in the list (which Qt reports after closing it) commits
// the edit while stepping through the entries with the arrow keys does not.
class CellCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool listJustClosed = false;

    void hidePopup() override
    {
        listJustClosed = true;
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { listJustClosed = false; });
    }
};

bool isNumberText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok && (t.at(0).isDigit() || t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')
                  || t.at(0) == QLatin1Char('.'));
}

Qt::Alignment qtAlignment(Align align, const QString &text)
{
    switch (align) {
    case Align::LeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case Align::LeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case Align::LeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case Align::CenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case Align::CenterCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::CenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case Align::RightTop: return Qt::AlignRight | Qt::AlignTop;
    case Align::RightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::RightBottom: return Qt::AlignRight | Qt::AlignBottom;
    case Align::General: break;
    }
    return (isNumberText(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The characters that raise CellEditKeyPress: printable ones and control
// characters typed with Ctrl, but not Tab, Escape or Delete, which steer the
// editor.
bool isFilteredChar(ushort code)
{
    return code != 0 && code != 9 && code != kKeyEscape && code != 127;
}

} // namespace

// --- Construction -------------------------------------------------------------

GridView::GridView(QWidget *parent) : GridView(new SheetGrid, parent)
{
    grid_->setParent(this);
}

GridView::GridView(SheetGrid *grid, QWidget *parent) : QAbstractScrollArea(parent), grid_(grid)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setMouseTracking(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    bind();
}

GridView::~GridView()
{
    if (editor_) {
        editor_->removeEventFilter(this);
        if (grid_)
            grid_->endEdit();
    }
}

void GridView::bind()
{
    SheetGrid *g = grid_;
    connect(g, &SheetGrid::cellEnter, this, [this] {
        if (grid_->row() >= 0 && grid_->col() >= 0)
            ensureVisible(grid_->row(), grid_->col());
        viewport()->update();
        emit CellEnter();
    });
    connect(g, &SheetGrid::selectionChanged, this, [this] { viewport()->update(); });
    connect(g, &SheetGrid::cellsChanged, this, [this](int top) {
        // A header text changed: the header's sizes follow it.
        if (top < grid_->fixedRows())
            touchLayout();
        viewport()->update();
    });
    connect(g, &SheetGrid::appearanceChanged, this, [this] { viewport()->update(); });
    connect(g, &SheetGrid::layoutChanged, this, &GridView::touchLayout);
    connect(g, &SheetGrid::topLeftChanged, this, [this] {
        layoutDirty_ = true;
        ensureLayout();
        placeEditor();
        viewport()->update();
    });
    connect(g, &SheetGrid::showCellRequested, this, &GridView::ensureVisible);
    connect(g, &SheetGrid::visibleChanged, this, [this](bool v) { setVisible(v); });
    connect(g, &SheetGrid::editCellRequested, this, &GridView::onEditCellRequested);
    connect(g, &SheetGrid::endEditRequested, this, &GridView::commitEdit);
    if (!g->visible())
        hide();
}

void GridView::setSheetColors(const colors::SheetColors &colours)
{
    grid_->setSheetColors(colours);
}

// --- Key codes --------------------------------------------------------------

int GridView::keyCodeOf(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: break;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).unicode() >= 32)
        return text.at(0).toUpper().unicode();
    return 0;
}

int GridView::shiftOf(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}

// --- Geometry ---------------------------------------------------------------

int GridView::toPixels(int twips, bool horizontal) const
{
    if (twips <= 0)
        return 0;
    const int dpi = horizontal ? logicalDpiX() : logicalDpiY();
    return std::max(1, (twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch);
}

int GridView::toTwips(int pixels, bool horizontal) const
{
    const int dpi = horizontal ? logicalDpiX() : logicalDpiY();
    return dpi > 0 ? pixels * kTwipsPerInch / dpi : pixels * 15;
}

// Shape and sizes are worked out again once the changes of the moment are
// over (a loader sets them row by row), or earlier when geometry is asked.
void GridView::touchLayout()
{
    layoutDirty_ = true;
    if (!relayoutPending_) {
        relayoutPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                relayoutPending_ = false;
                ensureLayout();
                placeEditor();
            },
            Qt::QueuedConnection);
    }
    viewport()->update();
}

void GridView::ensureLayout() const
{
    if (!layoutDirty_ || inLayout_ || !grid_)
        return;
    inLayout_ = true;
    layoutDirty_ = false;
    const SheetGrid &g = *grid_;
    const int nr = g.rows();
    const int nc = g.cols();
    rowPx_.resize(nr);
    rowPrefix_.resize(nr + 1);
    rowPrefix_[0] = 0;
    for (int r = 0; r < nr; ++r)
        rowPx_[r] = g.rowHidden(r) ? 0 : toPixels(g.rowHeight(r), false);
    colPx_.resize(nc);
    colPrefix_.resize(nc + 1);
    colPrefix_[0] = 0;
    for (int c = 0; c < nc; ++c)
        colPx_[c] = g.colHidden(c) ? 0 : toPixels(g.colWidth(c), true);
    fitHeaders();
    for (int r = 0; r < nr; ++r)
        rowPrefix_[r + 1] = rowPrefix_[r] + rowPx_[r];
    for (int c = 0; c < nc; ++c)
        colPrefix_[c + 1] = colPrefix_[c] + colPx_[c];
    fixedHeight_ = rowPrefix_[g.fixedRows()];
    fixedWidth_ = colPrefix_[g.fixedCols()];
    scrollRows_.clear();
    for (int r = g.fixedRows(); r < nr; ++r)
        if (rowPx_[r] > 0)
            scrollRows_.append(r);
    scrollCols_.clear();
    for (int c = g.fixedCols(); c < nc; ++c)
        if (colPx_[c] > 0)
            scrollCols_.append(c);
    updateScrollBars();
    inLayout_ = false;
}

int GridView::textWidthNeeded(const QString &text) const
{
    int widest = 0;
    const QFontMetrics fm(viewport()->font());
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + 2 * kTextMargin + 2;
}

int GridView::textHeightNeeded(const QString &text) const
{
    const QFontMetrics fm(viewport()->font());
    return static_cast<int>(text.count(u'\n') + 1) * fm.lineSpacing() + 4;
}

// The header rows are shown whole in the font in use: a shown column is at
// least as wide as the texts of its header cells (a header cell spread over
// several columns widens the last of them), and a header row as high as
// its lines.  Hidden rows and columns stay hidden.
void GridView::fitHeaders() const
{
    const SheetGrid &g = *grid_;
    const int fixedRows = std::min(g.fixedRows(), g.rows());
    QVector<CellRange> spans;
    for (int r = 0; r < fixedRows; ++r) {
        if (rowPx_[r] == 0)
            continue;
        for (int c = 0; c < g.cols(); ++c) {
            const QString text = g.textMatrix(r, c);
            if (text.isEmpty() || colPx_[c] == 0)
                continue;
            const CellRange range = g.mergedRange(r, c);
            if (range.top == range.bottom)
                rowPx_[r] = std::max(rowPx_[r], textHeightNeeded(text));
            if (range.left == range.right) {
                colPx_[c] = std::max(colPx_[c], textWidthNeeded(text));
            } else if (!spans.contains(range)) {
                spans.append(range);
            }
        }
    }
    for (const CellRange &range : spans) {
        int shown = 0;
        int last = -1;
        for (int c = range.left; c <= range.right && c < colPx_.size(); ++c) {
            shown += colPx_[c];
            if (colPx_[c] > 0)
                last = c;
        }
        const int need = textWidthNeeded(g.textMatrix(range.top, range.left));
        if (last >= 0 && shown < need)
            colPx_[last] += need - shown;
    }
}

// Scroll bar values count shown scrollable rows (columns): the value is
// the position of the first one in view.
void GridView::updateScrollBars() const
{
    auto setUp = [](QScrollBar *bar, const QVector<int> &items, const QVector<int> &px, int room, int wanted) {
        int maxValue = 0;
        int sum = 0;
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            sum += px[items[i]];
            if (sum > room) {
                maxValue = i + 1;
                break;
            }
        }
        if (maxValue >= items.size())
            maxValue = std::max(0, static_cast<int>(items.size()) - 1);
        int page = 0;
        for (int i = 0, s = 0; i < items.size() && s + px[items[i]] <= room; ++i, ++page)
            s += px[items[i]];
        const int value = static_cast<int>(std::lower_bound(items.begin(), items.end(), wanted) - items.begin());
        const QSignalBlocker block(bar);
        bar->setRange(0, maxValue);
        bar->setPageStep(std::max(1, page));
        bar->setValue(std::min(value, maxValue));
    };
    const SheetGrid &g = *grid_;
    setUp(verticalScrollBar(), scrollRows_, rowPx_, viewport()->height() - fixedHeight_, g.topRow());
    setUp(horizontalScrollBar(), scrollCols_, colPx_, viewport()->width() - fixedWidth_, g.leftCol());
    grid_->setScrollFromView(topRowShown(), leftColShown());
}

int GridView::topRowShown() const
{
    const int v = verticalScrollBar()->value();
    if (v >= 0 && v < scrollRows_.size())
        return scrollRows_[v];
    return grid_->rows();
}

int GridView::leftColShown() const
{
    const int v = horizontalScrollBar()->value();
    if (v >= 0 && v < scrollCols_.size())
        return scrollCols_[v];
    return grid_->cols();
}

int GridView::yOf(int row) const
{
    if (row < grid_->fixedRows())
        return rowPrefix_[row];
    return fixedHeight_ + rowPrefix_[row] - rowPrefix_[topRowShown()];
}

int GridView::xOf(int col) const
{
    if (col < grid_->fixedCols())
        return colPrefix_[col];
    return fixedWidth_ + colPrefix_[col] - colPrefix_[leftColShown()];
}

QRect GridView::rangeRect(const CellRange &range) const
{
    const int x1 = xOf(range.left);
    const int y1 = yOf(range.top);
    const int x2 = xOf(range.right) + colPx_[range.right];
    const int y2 = yOf(range.bottom) + rowPx_[range.bottom];
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

QRect GridView::cellRect(int row, int col) const
{
    if (!grid_ || row < 0 || col < 0 || row >= grid_->rows() || col >= grid_->cols())
        return {};
    ensureLayout();
    const CellRange range = grid_->mergedRange(row, col);
    const QRect r = rangeRect(range);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    // Scrolled out of view, or under the fixed rows and columns.
    const QRect view = viewport()->rect();
    if (!r.intersects(view))
        return {};
    if (row >= grid_->fixedRows() && r.bottom() < fixedHeight_)
        return {};
    if (col >= grid_->fixedCols() && r.right() < fixedWidth_)
        return {};
    return r;
}

GridView::CellPos GridView::cellAt(const QPoint &pos) const
{
    ensureLayout();
    const SheetGrid &g = *grid_;
    auto find = [](const QVector<int> &prefix, int value, int from, int count) {
        // prefix[i] <= value < prefix[i + 1], among items from..count-1
        const auto it = std::upper_bound(prefix.begin() + from, prefix.begin() + count + 1, value);
        const int i = static_cast<int>(it - prefix.begin()) - 1;
        return (i >= from && i < count) ? i : -1;
    };
    if (pos.x() < 0 || pos.y() < 0)
        return {};
    int row;
    if (pos.y() < fixedHeight_)
        row = find(rowPrefix_, pos.y(), 0, g.fixedRows());
    else
        row = find(rowPrefix_, pos.y() - fixedHeight_ + rowPrefix_[topRowShown()], g.fixedRows(), g.rows());
    int col;
    if (pos.x() < fixedWidth_)
        col = find(colPrefix_, pos.x(), 0, g.fixedCols());
    else
        col = find(colPrefix_, pos.x() - fixedWidth_ + colPrefix_[leftColShown()], g.fixedCols(), g.cols());
    if (row < 0 || col < 0)
        return {};
    return {row, col};
}

int GridView::shownColWidth(int col) const
{
    ensureLayout();
    return col >= 0 && col < colPx_.size() ? colPx_[col] : 0;
}

int GridView::shownRowHeight(int row) const
{
    ensureLayout();
    return row >= 0 && row < rowPx_.size() ? rowPx_[row] : 0;
}

int GridView::heightForRows(int dataRows) const
{
    ensureLayout();
    int h = fixedHeight_;
    for (int i = 0; i < dataRows && i < scrollRows_.size(); ++i)
        h += rowPx_[scrollRows_[i]];
    return h + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height();
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutDirty_ = true;
    ensureLayout();
    placeEditor();
}

void GridView::scrollContentsBy(int, int)
{
    grid_->setScrollFromView(topRowShown(), leftColShown());
    placeEditor();
    viewport()->update();
}

void GridView::ensureVisible(int row, int col)
{
    ensureLayout();
    const SheetGrid &g = *grid_;
    if (row >= g.fixedRows() && row < g.rows() && rowPx_[row] > 0) {
        QScrollBar *bar = verticalScrollBar();
        const int ord = static_cast<int>(std::lower_bound(scrollRows_.begin(), scrollRows_.end(), row) - scrollRows_.begin());
        int value = std::min(bar->value(), ord);
        const int room = viewport()->height() - fixedHeight_;
        while (value < ord && rowPrefix_[row + 1] - rowPrefix_[scrollRows_[value]] > room)
            ++value;
        bar->setValue(value);
    }
    if (col >= g.fixedCols() && col < g.cols() && colPx_[col] > 0) {
        QScrollBar *bar = horizontalScrollBar();
        const int ord = static_cast<int>(std::lower_bound(scrollCols_.begin(), scrollCols_.end(), col) - scrollCols_.begin());
        int value = std::min(bar->value(), ord);
        const int room = viewport()->width() - fixedWidth_;
        while (value < ord && colPrefix_[col + 1] - colPrefix_[scrollCols_[value]] > room)
            ++value;
        bar->setValue(value);
    }
}

// --- Painting ---------------------------------------------------------------

void GridView::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    const SheetGrid &g = *grid_;
    const int width = viewport()->width();
    const int height = viewport()->height();

    QVector<int> fixedRowList, scrollRowList, fixedColList, scrollColList;
    for (int r = 0; r < g.fixedRows(); ++r)
        if (rowPx_[r] > 0)
            fixedRowList.append(r);
    for (int i = verticalScrollBar()->value(), y = fixedHeight_; i < scrollRows_.size() && y < height; ++i) {
        scrollRowList.append(scrollRows_[i]);
        y += rowPx_[scrollRows_[i]];
    }
    for (int c = 0; c < g.fixedCols(); ++c)
        if (colPx_[c] > 0)
            fixedColList.append(c);
    for (int i = horizontalScrollBar()->value(), x = fixedWidth_; i < scrollCols_.size() && x < width; ++i) {
        scrollColList.append(scrollCols_[i]);
        x += colPx_[scrollCols_[i]];
    }

    const QRect fixedRowsBand(0, 0, width, fixedHeight_);
    const QRect scrollRowsBand(0, fixedHeight_, width, height - fixedHeight_);
    auto leftPart = [&](const QRect &band) { return QRect(band.left(), band.top(), fixedWidth_, band.height()); };
    auto rightPart = [&](const QRect &band) {
        return QRect(fixedWidth_, band.top(), width - fixedWidth_, band.height());
    };
    paintRegion(painter, rightPart(scrollRowsBand), scrollRowList, scrollColList);
    paintRegion(painter, leftPart(scrollRowsBand), scrollRowList, fixedColList);
    paintRegion(painter, rightPart(fixedRowsBand), fixedRowList, scrollColList);
    paintRegion(painter, leftPart(fixedRowsBand), fixedRowList, fixedColList);
}

void GridView::paintRegion(QPainter &painter, const QRect &clip, const QVector<int> &rowList,
                           const QVector<int> &colList) const
{
    if (clip.isEmpty() || rowList.isEmpty() || colList.isEmpty())
        return;
    painter.save();
    painter.setClipRect(clip);
    QVector<CellRange> done;
    for (int r : rowList) {
        for (int c : colList) {
            const CellRange range = grid_->mergedRange(r, c);
            if (!range.isSingleCell()) {
                if (std::find(done.begin(), done.end(), range) != done.end())
                    continue;
                done.append(range);
            }
            paintCell(painter, range, rangeRect(range));
        }
    }
    painter.restore();
}

void GridView::paintCell(QPainter &painter, const CellRange &range, const QRect &rect) const
{
    const SheetGrid &g = *grid_;
    const int row = range.top;
    const int col = range.left;
    const bool fixed = g.isFixedCell(row, col);
    const QPalette &pal = palette();
    const CellRange sel = g.selection();
    const bool current = range.contains(g.row(), g.col());
    const bool highlighted = !fixed && !sel.isSingleCell() && sel.contains(row, col) && !current;

    QColor back;
    QColor fore;
    if (const auto own = g.cellBackColor(row, col))
        back = colors::ToQColor(*own, pal);
    else if (fixed)
        back = colors::ToQColor(g.backColorFixed(), pal);
    else if ((row - g.fixedRows()) % 2 == 1)
        back = colors::ToQColor(g.backColorAlternate(), pal);
    else
        back = colors::ToQColor(g.backColor(), pal);
    if (const auto own = g.cellForeColor(row, col))
        fore = colors::ToQColor(*own, pal);
    else
        fore = colors::ToQColor(fixed ? g.foreColorFixed() : g.foreColor(), pal);
    if (highlighted) {
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
    }
    painter.fillRect(rect, back);

    // Grid lines on the right and bottom edges.
    painter.setPen(fixed ? pal.color(QPalette::Dark) : QColor(192, 192, 192));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());

    const CheckState check = g.cellChecked(row, col);
    const QString text = g.textMatrix(row, col).remove(QLatin1Char('\r'));
    const QRect textRect = textRectOf(row, col, rect);
    if (check != CheckState::NoCheckBox) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int top = rect.top() + (rect.height() - size) / 2;
        const int left = text.isEmpty() ? rect.left() + (rect.width() - size) / 2 : rect.left() + kTextMargin;
        opt.rect = QRect(left, top, size, size);
        opt.state = (check == CheckState::Checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &painter, this);
    }
    if (!text.isEmpty()) {
        painter.setPen(fore);
        // A text too wide for the cell shows its beginning, never a middle
        // part cut at both ends.
        painter.drawText(textRect, static_cast<int>(qtAlignment(g.cellAlignment(row, col), text)),
                         fittedText(text, textRect.width()));
    }
    if (current && !fixed) {
        // The current cell is marked by the grid itself, however it became
        // current (a style draws its focus frame after keyboard moves only):
        // a frame of two pixels, in the highlight colour while the grid has
        // the focus and in the dark colour otherwise.
        const bool focused = hasFocus() || (editor_ && editor_->hasFocus());
        const int width = 2;
        QPen pen(focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark));
        pen.setWidth(width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF mark = QRectF(rect).adjusted(width / 2.0, width / 2.0, -width / 2.0 - 1, -width / 2.0 - 1);
        painter.drawRect(mark);
    }
}

QRect GridView::textRectOf(int row, int col, const QRect &rect) const
{
    QRect textRect = rect.adjusted(kTextMargin, 1, -kTextMargin - 1, -2);
    if (grid_->cellChecked(row, col) != CheckState::NoCheckBox) {
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        // After the check box, which stands at the text's left edge.
        textRect.setLeft(textRect.left() + size - 1 + kTextMargin);
    }
    return textRect;
}

QString GridView::fittedText(const QString &text, int width) const
{
    const QFontMetrics fm = fontMetrics();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (fm.horizontalAdvance(line) > width)
            line = fm.elidedText(line, Qt::ElideRight, std::max(0, width));
    return lines.join(QLatin1Char('\n'));
}

QString GridView::shownText(int row, int col) const
{
    if (!grid_ || row < 0 || col < 0 || row >= grid_->rows() || col >= grid_->cols())
        return {};
    ensureLayout();
    // A merged block shows the text of its first cell.
    const CellRange range = grid_->mergedRange(row, col);
    const QString text = grid_->textMatrix(range.top, range.left).remove(QLatin1Char('\r'));
    return fittedText(text, textRectOf(range.top, range.left, rangeRect(range)).width());
}

bool GridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && grid_) {
        // A text cut to fit its cell shows whole in the cell's tooltip.
        auto *help = static_cast<QHelpEvent *>(event);
        const CellPos pos = cellAt(help->pos());
        if (pos.valid()) {
            const CellRange range = grid_->mergedRange(pos.row, pos.col);
            const QString text = grid_->textMatrix(range.top, range.left).remove(QLatin1Char('\r'));
            if (shownText(range.top, range.left) != text) {
                QToolTip::showText(help->globalPos(), text, viewport(), cellRect(range.top, range.left));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- Keys -------------------------------------------------------------------

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Keys the open editor leaves alone pass on to the window, not to the grid.
    if (!grid_ || grid_->isEditing()) {
        event->ignore();
        return;
    }
    const int original = keyCodeOf(*event);
    if (original == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int keyCode = original;
    int shift = shiftOf(event->modifiers());
    emit GridKeyDown(keyCode, shift);
    event->accept();
    if (keyCode == 0 || !grid_)
        return;


    const bool typed = keyCode == original && !event->text().isEmpty() && event->text().at(0).unicode() >= 32
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (navigate(keyCode, shift))
        return;
    if (!typed) {
        // Keys the grid has no use for (Enter, Escape, function keys) go on
        // to the window, as they would to a form's default buttons.
        if (!grid_->isEditing())
            event->ignore();
        return;
    }
    if (!grid_->isEditing()) {
        if (grid_->editable() == Editable::None)
            return;
        if (!openEditor())
            return;
    }
    // The character that started the edit goes into the editor.
    if (editor_) {
        QWidget *target = editor_;
        if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->lineEdit())
            target = combo->lineEdit();
        QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(target, &copy);
    }
}

void GridView::keyReleaseEvent(QKeyEvent *event)
{
    if (!grid_ || grid_->isEditing()) {
        event->ignore();
        return;
    }
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    int keyCode = keyCodeOf(*event);
    if (keyCode == 0) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    int shift = shiftOf(event->modifiers());
    emit GridKeyUp(keyCode, shift);
    event->accept();
}

// Moves the current cell (or, with Shift, the other corner of the
// selection) for the arrow, page, Home and End keys; false for other keys.
bool GridView::navigate(int keyCode, int shift)
{
    switch (keyCode) {
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: break;
    default: return false;
    }
    ensureLayout();
    SheetGrid &g = *grid_;
    if (scrollRows_.isEmpty() || scrollCols_.isEmpty() || g.row() < 0)
        return true;
    const bool extend = shift & 1;
    const bool ctrl = shift & 2;
    const int r = extend ? g.rowSel() : g.row();
    const int c = extend ? g.colSel() : g.col();
    // Position among the shown data rows (columns); a fixed or hidden cell
    // stands just before the next shown one.
    auto ordinal = [](const QVector<int> &items, int value) {
        return static_cast<int>(std::lower_bound(items.begin(), items.end(), value) - items.begin());
    };
    int ro = ordinal(scrollRows_, r);
    int co = ordinal(scrollCols_, c);
    const bool onRow = ro < scrollRows_.size() && scrollRows_[ro] == r;
    const bool onCol = co < scrollCols_.size() && scrollCols_[co] == c;
    const int page = std::max(1, verticalScrollBar()->pageStep() - 1);
    switch (keyCode) {
    case kKeyLeft: --co; break;
    case kKeyRight:
        if (onCol)
            ++co;
        break;
    case kKeyUp: --ro; break;
    case kKeyDown:
        if (onRow)
            ++ro;
        break;
    case kKeyPageUp: ro -= page; break;
    case kKeyPageDown: ro += onRow ? page : page - 1; break;
    case kKeyHome:
        co = 0;
        if (ctrl)
            ro = 0;
        break;
    case kKeyEnd:
        co = static_cast<int>(scrollCols_.size()) - 1;
        if (ctrl)
            ro = static_cast<int>(scrollRows_.size()) - 1;
        break;
    }
    ro = std::clamp(ro, 0, static_cast<int>(scrollRows_.size()) - 1);
    co = std::clamp(co, 0, static_cast<int>(scrollCols_.size()) - 1);
    const int newRow = scrollRows_[ro];
    const int newCol = scrollCols_[co];
    if (extend) {
        g.select(g.row(), g.col(), newRow, newCol);
        ensureVisible(newRow, newCol);
    } else {
        g.select(newRow, newCol);
    }
    return true;
}

// --- Mouse ------------------------------------------------------------------

void GridView::mousePressEvent(QMouseEvent *event)
{
    afterDoubleClick_ = false;
    pressed_ = event->button() == Qt::LeftButton;
    if (std::exchange(holdNextPress_, false)) {
        pressed_ = false;
        return;
    }
    if (!pressed_ || !grid_)
        return;
    const CellPos pos = cellAt(event->position().toPoint());
    if (!pos.valid() || grid_->isFixedCell(pos.row, pos.col))
        return;
    if (event->modifiers() & Qt::ShiftModifier)
        grid_->select(grid_->row(), grid_->col(), pos.row, pos.col);
    else
        grid_->select(pos.row, pos.col);
    dragging_ = true;
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || !grid_)
        return;
    const CellPos pos = cellAt(event->position().toPoint());
    if (!pos.valid() || grid_->isFixedCell(pos.row, pos.col))
        return;
    if (pos.row != grid_->rowSel() || pos.col != grid_->colSel()) {
        grid_->select(grid_->row(), grid_->col(), pos.row, pos.col);
        ensureVisible(pos.row, pos.col);
    }
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    const QPoint p = event->position().toPoint();
    emit GridMouseUp(button, shiftOf(event->modifiers()), toTwips(p.x(), true), toTwips(p.y(), false));
    const bool click = pressed_ && button == 1 && !afterDoubleClick_;
    pressed_ = false;
    afterDoubleClick_ = false;
    if (click)
        emit GridClick();
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    afterDoubleClick_ = true;
    pressed_ = false;
    if (event->button() != Qt::LeftButton || !grid_)
        return;
    const int before = editRequests_;
    emit GridDblClick();
    if (editRequests_ != before || grid_->isEditing() || grid_->editable() != Editable::KeyboardMouse)
        return;
    const CellPos pos = cellAt(event->position().toPoint());
    if (pos.valid() && pos.row == grid_->row() && pos.col == grid_->col())
        grid_->editCell();
}

// --- Editing ----------------------------------------------------------------

void GridView::onEditCellRequested()
{
    ++editRequests_;
    openEditor();
}

// Opens the editor on the current cell; true when an editor is open
// afterwards.
bool GridView::openEditor()
{
    SheetGrid &g = *grid_;
    if (g.isEditing())
        return editor_ != nullptr;
    const int row = g.row();
    const int col = g.col();
    if (g.editable() == Editable::None || !g.isDataCell(row, col) || !g.rowIsShown(row) || !g.colIsShown(col))
        return false;
    bool cancel = false;
    emit BeforeCellEdit(row, col, cancel);
    if (cancel || !grid_)
        return false;
    if (g.isEditing())
        return editor_ != nullptr;
    if (g.row() != row || g.col() != col)
        return false;

    if (g.cellChecked(row, col) != CheckState::NoCheckBox) {
        g.setCellChecked(row, col,
                         g.cellChecked(row, col) == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
        emit AfterEdit(row, col);
        return false;
    }

    const QString text = g.textMatrix(row, col);
    const SheetGrid::PickList pick = SheetGrid::parseComboList(g.comboList());
    editOriginal_ = text;
    g.beginEdit(row, col, text);
    if (pick.entries.isEmpty() && !pick.editable) {
        auto *line = new QLineEdit(viewport());
        line->setFrame(false);
        line->setText(text);
        line->selectAll();
        line->installEventFilter(this);
        connect(line, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (grid_)
                grid_->setEditTextFromEditor(t);
        });
        editor_ = line;
    } else {
        auto *combo = new CellCombo(viewport());
        combo->setEditable(pick.editable);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(pick.entries);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        if (pick.editable) {
            combo->setEditText(text);
            combo->lineEdit()->selectAll();
            combo->lineEdit()->installEventFilter(this);
        }
        combo->installEventFilter(this);
        auto sync = [this](const QString &) {
            if (grid_ && editor_)
                grid_->setEditTextFromEditor(editorValue());
        };
        connect(combo, &QComboBox::currentTextChanged, this, sync);
        connect(combo, &QComboBox::editTextChanged, this, sync);
        connect(combo, &QComboBox::activated, this, [this, combo](int) {
            if (combo->listJustClosed && editor_ == combo)
                commitEdit();
        });
        editor_ = combo;
    }
    g.setEditTextFromEditor(editorValue());
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    return true;
}

void GridView::placeEditor()
{
    if (!editor_ || !grid_)
        return;
    // Inside the cell's grid lines, however small the cell: an editor's own
    // minimum size would otherwise spread it over the next column.
    const QRect rect = cellRect(grid_->editRow_, grid_->editCol_).adjusted(0, 0, -1, -1);
    editor_->setMinimumSize(1, 1);
    editor_->setGeometry(rect.isEmpty() ? QRect(-1000, -1000, 10, 10) : rect);
}

QString GridView::editorValue() const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor_.data()))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(editor_.data())) {
        if (combo->isEditable())
            return combo->currentText();
        return combo->currentIndex() >= 0 ? combo->currentText() : editOriginal_;
    }
    return {};
}

QString GridView::textBeforeTypedKey() const
{
    const QLineEdit *line = qobject_cast<QLineEdit *>(editor_.data());
    if (auto *combo = qobject_cast<QComboBox *>(editor_.data()))
        line = combo->lineEdit();
    if (!line)
        return editorValue();
    QString text = line->text();
    if (line->hasSelectedText())
        text.remove(line->selectionStart(), line->selectedText().size());
    return text;
}

void GridView::closeEditor()
{
    QWidget *w = editor_;
    editor_ = nullptr;
    if (grid_)
        grid_->endEdit();
    if (!w)
        return;
    w->removeEventFilter(this);
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        combo->lineEdit()->removeEventFilter(this);
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == w || w->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    w->hide();
    w->deleteLater();
    viewport()->update();
}

bool GridView::commitEdit()
{
    if (!editor_ || !grid_ || !grid_->isEditing())
        return true;
    const int row = grid_->editRow_;
    const int col = grid_->editCol_;
    const QString text = editorValue();
    closeEditor();
    if (row < grid_->rows() && col < grid_->cols())
        grid_->setTextMatrix(row, col, text);
    grid_->beginCommit();
    emit AfterEdit(row, col);
    return !grid_ || !grid_->editRefused();
}

void GridView::cancelEdit()
{
    closeEditor();
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (!editor_ || !grid_ || !grid_->isEditing())
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterEditorKey(watched, static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod: {
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().isEmpty())
            break;
        QString accepted;
        const QString before = textBeforeTypedKey();
        for (const QChar ch : im->commitString()) {
            int key = ch.unicode();
            grid_->setEditTextFromEditor(before + accepted);
            emit CellEditKeyPress(grid_->editRow_, grid_->editCol_, key);
            if (!editor_ || !grid_->isEditing())
                return true;
            if (key != 0)
                accepted.append(QChar(static_cast<char16_t>(key)));
        }
        grid_->setEditTextFromEditor(editorValue());
        if (accepted != im->commitString())
            im->setCommitString(accepted, im->replacementStart(), im->replacementLength());
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // The focus stays with the edit while it is inside the editor, its
        // list included: the drop-down list is a window of its own, which
        // the combo box gives the focus as the list opens.
        bool inside = false;
        for (const QWidget *w = QApplication::focusWidget(); w && !inside; w = w->parentWidget())
            inside = w == editor_;
        if (inside)
            break;
        if (commitEdit())
            break;
        // The text was refused: the cursor stays on its cell.  A click in
        // the grid that took the focus does not move it; Tab, which took the
        // focus out of the grid, gives it back.
        if (reason == Qt::MouseFocusReason) {
            holdNextPress_ = true;
            QTimer::singleShot(0, this, [this] { holdNextPress_ = false; });
        } else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        }
        break;
    }
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Keys typed into the open editor.  Returns true when the key is used up.
bool GridView::filterEditorKey(QObject *watched, QKeyEvent *event)
{
    if (forwardingKey_)
        return false;
    const int row = grid_->editRow_;
    const int col = grid_->editCol_;
    auto stillEditing = [this] { return editor_ && grid_ && grid_->isEditing(); };
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        int key = kKeyEnter;
        emit CellEditKeyPress(row, col, key);
        if (stillEditing() && key != 0)
            commitEdit();
        return true;
    }
    case Qt::Key_Backspace: {
        int key = kKeyBackspace;
        emit CellEditKeyPress(row, col, key);
        return !stillEditing() || key == 0;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // In the text box these leave the cell; a list steps through its entries.
        if (qobject_cast<QLineEdit *>(editor_.data()) && !(event->modifiers() & Qt::AltModifier)) {
            const int code = keyCodeOf(*event);
            if (commitEdit())
                navigate(code, 0);
            return true;
        }
        return false;
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !isFilteredChar(text.at(0).unicode()))
        return false;
    const int original = text.at(0).unicode();
    int key = original;
    // A length limit counts the text as it will be: the typed character
    // replaces the selection (all of the old text when the editor opens).
    grid_->setEditTextFromEditor(textBeforeTypedKey());
    emit CellEditKeyPress(row, col, key);
    if (stillEditing())
        grid_->setEditTextFromEditor(editorValue());
    if (!stillEditing() || key == 0)
        return true;
    if (key == original)
        return false;
    // The handler put another character in place of the typed one.
    const QString replacement(QChar(static_cast<char16_t>(key)));
    QKeyEvent changed(QEvent::KeyPress, 0, event->modifiers() & ~(Qt::ControlModifier | Qt::AltModifier),
                      replacement);
    forwardingKey_ = true;
    QApplication::sendEvent(watched, &changed);
    forwardingKey_ = false;
    return true;
}

} // namespace dravin::grid
