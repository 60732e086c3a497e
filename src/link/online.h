// Going on line from the Link menu, and the pass-code window's on-line
// steps: the work database made afresh from the template, the log-in, the
// system-kind check, the exchange's facts and pass code, the start-up
// downloads, and the on-line state.  A file chosen for a transfer is checked
// against the exchange here too.
//
// The services of the file work that these steps call (the template copy,
// the system-kind check, the pass-code window, the schema version-up, the
// file dialog) and the transfer windows come in through OnLineServices, so
// the link does not depend on the windows above it; InstallLinkHooks
// (link/install.h) puts them in.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::files {
class PassCodeForm;
}

namespace dravin::link {

struct OnLineServices {
    // Copies the template to the path and makes the copy ProgramDb.
    std::function<bool(const QString &path)> createDbFromTemplate;
    // On line: true when table 20000 gives the tool's own system kind.
    std::function<bool()> checkSystemId;
    // The pass-code window, modal.
    std::function<void()> showPassCodeWindow;
    // DbVersion from SourceVersion.
    std::function<void()> setDbVersion;
    // Takes the file at DbFilePath, of `version`, into use: checked whole,
    // then brought to the current schema (files::BringUpOpenFile); false
    // when it was refused.
    std::function<bool(int16_t version)> versionUpDatabase;
    // The same-family rule of a transfer.
    std::function<bool(int exchangeKind, int fileKind)> systemFamilyMatch;
    // The file dialog of the File menu's New (0) and Open (1).
    std::function<void(int16_t item)> selectDbFile;
    // The transfer windows: the compared configuration window (modeless) of
    // an upload, and the load item selection window (modal) of a download.
    // While one is not installed its Link menu entry says so and ends before
    // a file is chosen: the user's file is never made the current database
    // without the window that works on it.
    std::function<void()> showCompareWindow;
    std::function<void()> showSelectItemWindow;
    // The Link menu's link settings window and modem test window (modal).
    std::function<void()> showLinkSetup;
    std::function<void()> showModemTest;
};
OnLineServices &onLineServices();

// The work database: workdb.mdb in DB_12 beside the program, or in DB_12 of
// the user's data folder when that one is not writable.
QString WorkDbPath();
// Opens the work database again as ProgramDb; false when it cannot be opened.
bool ReopenWorkDb();

// mdiDravin.Link_Menu_Click after the menu has set TransferMode 0 and
// closed the child windows: 0 On-Line, 1 Off-Line, 2 Download from System,
// 3 Upload to System, 5 the link settings window, 7 the modem test window.
void LinkMenuCommand(int index);

// On-Line.  Makes the work database (owner-only permissions), logs in,
// checks the system kind and shows the pass-code window.  When the log-in
// fails, the program database that was open before is open again.
void GoOnLine();

// The pass-code window on line (files::PassCodeOnLineHooks).
void LoadExchangeFacts(files::PassCodeForm &form);
bool ExchangePassCodeAccepted(files::PassCodeForm &form);
void TransferPassCodeAccepted(files::PassCodeForm &form);
void PassCodeCancelled(files::PassCodeForm &form);

} // namespace dravin::link
