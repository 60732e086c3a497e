// The page set-up the user chose for the preview windows (paper, orientation
// and margins), kept in the settings file; the font stays the documents' own.
#pragma once

#include "platform/preview/document.h"

namespace dravin::preview {

// The section of the settings that holds the page set-up.
inline constexpr const char *kPageSection = "PREVIEW";

// The standard set-up with the stored paper, orientation and margins; a
// value that is missing or not understood keeps the standard one.
PageSetup LoadPageSetup();
void SavePageSetup(const PageSetup &setup);

} // namespace dravin::preview
