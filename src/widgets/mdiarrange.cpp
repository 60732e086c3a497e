#include "widgets/mdiarrange.h"

#include "widgets/titlewidth.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <tuple>

namespace dravin::widgets {

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The largest size among the windows' size hints (what shows their content
// well) and among their minimum size hints (what still shows it).
QSize preferredSize(const QList<QMdiSubWindow *> &windows)
{
    QSize need(1, 1);
    for (const QMdiSubWindow *w : windows)
        need = need.expandedTo(w->sizeHint());
    return need;
}

QSize leastSize(const QList<QMdiSubWindow *> &windows)
{
    QSize need(1, 1);
    for (const QMdiSubWindow *w : windows)
        need = need.expandedTo(w->minimumSizeHint());
    return need;
}

// The width that shows the widest of the windows' titles whole.
int titlesWidth(const QList<QMdiSubWindow *> &windows)
{
    int width = 1;
    for (const QMdiSubWindow *w : windows)
        width = std::max(width, TitleWidth(*w, w->windowTitle()));
    return width;
}

void cascade(const QList<QMdiSubWindow *> &windows, const QRect &area)
{
    const int n = static_cast<int>(windows.size());
    const QMdiSubWindow *first = windows.first();
    const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first) + 4;
    const QSize need = preferredSize(windows);
    // Each window as large as the offsets leave room for, but never below
    // two thirds of the area or its preferred size; the offsets start over
    // at the top left when they would push a window out of the area.
    const int width = std::min(area.width(), std::max({area.width() - step * (n - 1), area.width() * 2 / 3, need.width()}));
    const int height
        = std::min(area.height(), std::max({area.height() - step * (n - 1), area.height() * 2 / 3, need.height()}));
    const int steps = std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
    for (int i = 0; i < n; ++i) {
        const int k = i % steps;
        windows[i]->setGeometry(QRect(area.left() + k * step, area.top() + k * step, width, height));
        windows[i]->raise();
    }
}

// Where tile `index` of `count` along a side of `room` pixels starts, tiles
// being `size` long: side by side when they fit, else evenly overlapping so
// that the last ends at the far side.
int tileStart(int index, int count, int size, int room)
{
    if (count <= 1)
        return 0;
    if (size * count <= room)
        return index * size;
    return index * (room - size) / (count - 1);
}

struct TileGrid {
    int rows = 1;
    int cols = 1;
};

// The rows and columns the tiles take.  Every way of sharing the area among
// the windows in equal tiles is weighed, best first: tiles that hold each
// window's minimum size (which shows its grid) before any that do not;
// above each other, tiles as wide as the titles, then tiles of the
// preferred height; side by side, tiles of the preferred size first; then
// the most tiles along the arrangement's direction.
TileGrid tileGrid(const QList<QMdiSubWindow *> &windows, const QRect &area, bool aboveEachOther, bool &fits)
{
    const int n = static_cast<int>(windows.size());
    const QSize preferred = preferredSize(windows);
    const QSize least = leastSize(windows);
    const int titles = titlesWidth(windows);
    TileGrid best;
    std::tuple<bool, bool, bool, int> bestScore{false, false, false, -1};
    for (int cols = 1; cols <= n; ++cols) {
        const int rows = ceilDiv(n, cols);
        if (ceilDiv(n, rows) != cols)
            continue;   // a column (row) more than the windows fill
        const int w = area.width() / cols;
        const int h = area.height() / rows;
        const bool shows = w >= least.width() && h >= least.height();
        const bool titled = w >= std::min(titles, area.width());
        const bool tall = h >= std::min(preferred.height(), area.height());
        const bool wide = w >= std::min(preferred.width(), area.width());
        const std::tuple<bool, bool, bool, int> score = aboveEachOther
            ? std::tuple{shows, titled, tall, rows}
            : std::tuple{shows, tall && wide, tall, cols};
        if (score > bestScore) {
            bestScore = score;
            best = {rows, cols};
        }
    }
    fits = std::get<0>(bestScore);
    return best;
}

void tile(const QList<QMdiSubWindow *> &windows, const QRect &area, bool aboveEachOther)
{
    const int n = static_cast<int>(windows.size());
    bool fits = false;
    const TileGrid grid = tileGrid(windows, area, aboveEachOther, fits);
    // An area too small for them all: the tiles keep the windows' preferred
    // size and overlap evenly, each window showing its content when it is
    // on top.
    const QSize kept = fits ? QSize(1, 1) : preferredSize(windows).boundedTo(area.size());
    const int w = std::max(area.width() / grid.cols, kept.width());
    const int h = std::max(area.height() / grid.rows, kept.height());
    for (int i = 0; i < n; ++i) {
        // Above each other: down each column first; side by side: along each row.
        const int row = aboveEachOther ? i % grid.rows : i / grid.cols;
        const int col = aboveEachOther ? i / grid.rows : i % grid.cols;
        windows[i]->setGeometry(QRect(area.left() + tileStart(col, grid.cols, w, area.width()),
                                      area.top() + tileStart(row, grid.rows, h, area.height()), w, h));
        windows[i]->raise();
    }
}

// The minimised windows in a row along the bottom of the area, from the
// left, a row above when the row is full.
void lineUpIcons(const QList<QMdiSubWindow *> &icons, const QRect &area)
{
    int x = area.left();
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *w : icons) {
        const QSize size = w->size();
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

} // namespace

void ArrangeSubWindows(QMdiArea *area, Arrangement how)
{
    if (!area)
        return;
    const QRect room = area->viewport()->rect();
    if (how == Arrangement::Icons) {
        QList<QMdiSubWindow *> icons;
        for (QMdiSubWindow *w : area->subWindowList())
            if (w->isVisible() && w->isMinimized())
                icons.append(w);
        lineUpIcons(icons, room);
        return;
    }
    // Restoring a maximised window hides and shows its content for a moment,
    // which passes the keyboard on to the next control of that window: the
    // control that had it gets it back once the windows are laid out.
    const QPointer<QWidget> keyboard = QApplication::focusWidget();
    // A maximised window has no frame of its own: every window is restored
    // before the windows are laid out.  Restoring one maximised window can
    // maximise another that the area still shows so (the area keeps its
    // sheets maximised while one of them is): the restoring goes on until
    // none is left.
    const QList<QMdiSubWindow *> all = area->subWindowList();
    for (qsizetype pass = 0; pass <= all.size(); ++pass) {
        bool restored = false;
        for (QMdiSubWindow *w : all) {
            if (w->isMaximized()) {
                w->showNormal();
                restored = true;
            }
        }
        if (!restored)
            break;
    }
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    if (!windows.isEmpty()) {
        QMdiSubWindow *active = area->activeSubWindow();
        // Cascaded in the order they were opened, the active window last:
        // each window's title shows above the ones after it, and the active
        // one, in front, covers none.
        if (how == Arrangement::Cascade && active && windows.removeOne(active))
            windows.append(active);
        if (how == Arrangement::Cascade)
            cascade(windows, room);
        else
            tile(windows, room, how == Arrangement::TileHorizontally);
        if (active)
            active->raise();
    }
    if (keyboard && keyboard != QApplication::focusWidget() && area->isAncestorOf(keyboard) && keyboard->isVisible())
        keyboard->setFocus(Qt::OtherFocusReason);
}

} // namespace dravin::widgets
