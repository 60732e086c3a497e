// Puts the windows behind the seams the libraries below them call: the real
// dialogs and print dialog, the progress window, the new-file and pass-code
// windows, and the windows of the cell rules.  Called once at start-up (and
// by the test main), before any of them is needed.
#pragma once

namespace dravin::app {

void InstallWindows();
// The windows behind the main window's commands (text dump, import, the
// conversion log), installed as its command hooks.
void InstallCommandWindows();

} // namespace dravin::app
