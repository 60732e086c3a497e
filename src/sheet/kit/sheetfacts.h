// What the sheet window and the layout do differently for a program's sheet
// (toolbar, hint line, print, header rows), registered by the range file
// with the program, so the window's tables keep no case for it.  Plain
// facts: the window reads them where it decides.
#pragma once

#include "sheet/layout.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace dravin::sheet::kit {

struct SheetFacts {
    // Print is disabled.
    bool noPrint = false;
    // Save is disabled (nothing of the sheet is stored).
    bool noSave = false;
    // Cut, Copy and Paste are disabled.
    bool noClipboard = false;
    // Print exports the grid to a spreadsheet instead of the preview.
    bool printsExport = false;
    // The hint line once the sheet is built: std::nullopt leaves the general
    // rule, an empty text hides it.
    std::optional<QString> hintLine;
    // The hint line stays as the fill set it.
    bool hintFromFill = false;
    // The sheet has a group selector whose entries the layout tables give.
    bool groupSelector = false;
    // How the header rows are written; std::nullopt the general way.
    std::optional<HeaderScheme> headerScheme;
};

// Registers the sheet facts of `mmc` (from a static initialiser of the range
// file); a second registration replaces the first.  Returns true.
bool RegisterSheetFacts(int16_t mmc, SheetFacts facts);

// The facts registered for a program; null when none are.
const SheetFacts *SheetFactsOf(int16_t mmc);

} // namespace dravin::sheet::kit
