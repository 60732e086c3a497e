// Cascade and tiling of the child windows of a multiple-document area, so
// that each window shows its content wherever that fits the area: a sheet
// window's size hint shows its toolbar, selectors and a few grid rows, its
// minimum size hint the grid's header and a row.
#pragma once

class QMdiArea;

namespace dravin::widgets {

enum class Arrangement { Cascade, TileHorizontally, TileVertically, Icons };

// Cascade and the tilings restore maximised windows first, then arrange the
// shown, not minimised windows: Cascade overlaps them in the order they
// were opened, the active window last and in front, each offset by a title
// bar from the one before, so that every title shows; the tilings share the area among them
// without overlapping, in rows and columns that leave every window at least
// its minimum size: TileHorizontally puts them one above the other (in more
// columns when the area is too low for them all), as wide as their titles
// where the area allows; TileVertically side by side (in more rows when it
// is too narrow).  Only an area too small for every window's minimum lets
// the tiles overlap.  Icons lines up the minimised windows along the
// bottom of the area and leaves the others as they are.
void ArrangeSubWindows(QMdiArea *area, Arrangement how);

} // namespace dravin::widgets
