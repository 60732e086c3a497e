// The cumulative schema version-up of older program database files.
#pragma once

#include <QString>

namespace dravin::files {

// Brings the open program database (state().ProgramDb, file state().DbFilePath)
// below the current version up to the current schema.  Works on a copy; the
// user's file is replaced only when every step succeeded.  Returns false (and
// has told the user which step failed) when it did not succeed; the file is
// then exactly as it was.
bool VersionUpDatabase();

} // namespace dravin::files
