// The error of a text of SQL that holds more than one statement: the engine
// would run the first one alone while the call reported success, so every
// call of the database layer that takes SQL text (execute, scalar, a row
// set, a reader) refuses such a text with it, before any of it runs.  What
// may follow the one statement: blanks, comments and semicolons.
#pragma once

namespace dravin::db {

constexpr int kSecondStatementError = 3142;

} // namespace dravin::db
