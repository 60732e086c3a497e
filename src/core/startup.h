// Start-up: first-run defaults, the settings read into the shared state, the
// user mode of the command line, and the databases opened for the whole run.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace dravin::app {

// Writes the fourteen first-run settings.
void WriteDefaultSetting();
// Tree layout and sheet colours into the shared state.
void ReadDisplayOption();
// Link settings into the shared state.
void ReadCommSetup();
// APPRUN missing or empty: write the defaults; then read both groups.
void ReadStartupSettings();

// The user mode a command line asks for with "/mode:", or nothing when the
// switch is absent (exact case, anywhere in the line).
std::optional<uint8_t> UserModeFromCommandLine(const QString &commandLine);
// The user mode at start: the switch, else the stored USER_MODE, else SUPER.
uint8_t InitialUserMode(const QString &commandLine);

// Where the link database lives: beside the layout database when that folder
// is writable, else in the user's data folder.
QString LinkDbPath();

// Opens the link database, creating and seeding it from the layout
// database's comm_info rows when it is missing, or bringing an old one to the
// current columns.  Throws db::DbError.
void OpenLinkDatabase(const QString &path);

// The start window's OK step without its window: language, window table,
// display codes, the three databases, the language recordset, the item and
// default tables, and the stored language and user mode.  Throws db::DbError
// when a database cannot be opened.
void RunOkStep(uint8_t userMode);

// Closes the databases of the run (end of the run, and tests).
void CloseSharedDatabases();

// The whole command line as one text, as the switches are searched in it.
QString CommandLineText(const QStringList &arguments);

} // namespace dravin::app
