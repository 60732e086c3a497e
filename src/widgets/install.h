// Puts the real dialogs and the print dialog behind the services of the
// platform layer.  Called once at start-up (and by the test main).
#pragma once

class QPrinter;

namespace dravin::dialogs {
void InstallRealDialogs();
} // namespace dravin::dialogs

namespace dravin::preview {
class PreviewDocument;

void InstallRealPrintService();

// Prints pages `fromPage` to `toPage` (from 1; 0 and 0 for all) of `doc` on
// a printer that is set up already.  False when there was nothing to print
// or the printer refused.
bool PrintTo(const PreviewDocument &doc, QPrinter &printer, int fromPage = 0, int toPage = 0);
} // namespace dravin::preview

namespace dravin::widgets {
// Both of the above.
inline void InstallRealServices()
{
    dialogs::InstallRealDialogs();
    preview::InstallRealPrintService();
}
} // namespace dravin::widgets
