// Cascade and tiling of the child windows of a multiple-document area, so
// that each window keeps at least the size it needs to show its content
// (its minimum size hint: a sheet window's toolbar, selectors and a few grid
// rows) wherever that fits the area.
#pragma once

class QMdiArea;

namespace dravin::widgets {

enum class Arrangement { Cascade, TileHorizontally, TileVertically };

// Restores maximised windows first, then arranges the shown, not minimised
// windows: Cascade overlaps them, each offset by a title bar from the one
// before; TileHorizontally puts them one above the other (in more columns
// when the area is too low for them all); TileVertically side by side (in
// more rows when it is too narrow).
void ArrangeSubWindows(QMdiArea *area, Arrangement how);

} // namespace dravin::widgets
