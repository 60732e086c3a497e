// The program declarations of every range written as declarations: the
// fill and save dispatchers read a declared program's sort column and
// empty-sheet rule from here, and the tests walk them all.
#pragma once

#include "sheet/kit/program.h"

#include <vector>

namespace dravin::programs {

// Every declared program sheet, range by range.
std::vector<const sheet::kit::ProgramSheet *> DeclaredSheets();
// The declaration of a program, or null for a program written by hand or not yet written.
const sheet::kit::ProgramSheet *DeclaredSheet(int16_t mmc);

} // namespace dravin::programs
