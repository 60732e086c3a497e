// The cell rules of the card map sheet (program 999), and the layout of a
// sheet's second grid, which the card map and programs 807 and 8071 share.
#pragma once

#include "sheet/kit/cellrules.h"

#include <initializer_list>

namespace dravin::programs::rules999 {

// The rules of the card map sheet.
sheet::kit::ProgramRules Rules();

// Shapes the second grid: rows, columns, one fixed row, `fixedCols` fixed
// columns and the widths of the first columns.
void LayOutSecondGrid(grid::SheetGrid &toll, int rows, int cols, int fixedCols, std::initializer_list<int> widths);

} // namespace dravin::programs::rules999
