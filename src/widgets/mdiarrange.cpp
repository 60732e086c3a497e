#include "widgets/mdiarrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace dravin::widgets {

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The largest minimum size among the windows.
QSize neededSize(const QList<QMdiSubWindow *> &windows)
{
    QSize need(1, 1);
    for (const QMdiSubWindow *w : windows)
        need = need.expandedTo(w->minimumSizeHint());
    return need;
}

void cascade(const QList<QMdiSubWindow *> &windows, const QRect &area)
{
    const int n = static_cast<int>(windows.size());
    const QMdiSubWindow *first = windows.first();
    const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first) + 4;
    const QSize need = neededSize(windows);
    // Each window as large as the offsets leave room for, but never below
    // two thirds of the area or its minimum; the offsets start over at the
    // top left when they would push a window out of the area.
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

void tile(const QList<QMdiSubWindow *> &windows, const QRect &area, bool aboveEachOther)
{
    const int n = static_cast<int>(windows.size());
    const QSize need = neededSize(windows).boundedTo(area.size());
    int rows;
    int cols;
    if (aboveEachOther) {
        // As many above each other as the height allows, then more columns.
        rows = std::clamp(area.height() / std::max(1, need.height()), 1, n);
        cols = ceilDiv(n, rows);
        rows = ceilDiv(n, cols);
    } else {
        cols = std::clamp(area.width() / std::max(1, need.width()), 1, n);
        rows = ceilDiv(n, cols);
        cols = ceilDiv(n, rows);
    }
    // No tile below the windows' minimum: when the area is too small for
    // them all, the tiles overlap evenly and each still shows its content.
    const int w = std::max(area.width() / cols, need.width());
    const int h = std::max(area.height() / rows, need.height());
    for (int i = 0; i < n; ++i) {
        // Above each other: down each column first; side by side: along each row.
        const int row = aboveEachOther ? i % rows : i / cols;
        const int col = aboveEachOther ? i / rows : i % cols;
        windows[i]->setGeometry(QRect(area.left() + tileStart(col, cols, w, area.width()),
                                      area.top() + tileStart(row, rows, h, area.height()), w, h));
        windows[i]->raise();
    }
}

} // namespace

void ArrangeSubWindows(QMdiArea *area, Arrangement how)
{
    if (!area)
        return;
    // A maximised window has no frame of its own: every window is restored
    // before the windows are laid out.
    for (QMdiSubWindow *w : area->subWindowList())
        if (w->isMaximized())
            w->showNormal();
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    if (how == Arrangement::Cascade)
        cascade(windows, room);
    else
        tile(windows, room, how == Arrangement::TileHorizontally);
    if (QMdiSubWindow *active = area->activeSubWindow())
        active->raise();
}

} // namespace dravin::widgets
