#include "files/versionup.h"

namespace dravin::files {

// Filled in with the schema version-up work.
bool VersionUpDatabase() { return true; }

} // namespace dravin::files
