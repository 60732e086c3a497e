// Folders the tool reads and writes.
#pragma once

#include <QString>

namespace dravin::system {

// The program's folder (where the executable lies; DB_12 is beside it).
// DRAVIN_HOME (environment) or setProgramFolder (tests) override it.
QString programFolder();
void setProgramFolder(const QString &folder);

// The folder of the databases that come with the tool: programFolder()/DB_12.
QString dbFolder();

// Where files the tool writes go: the program's folder when it is writable,
// else the user's data folder (created when missing).
QString writableFolder();
// writableFolder() joined with a file name.
QString writablePath(const QString &fileName);

} // namespace dravin::system
