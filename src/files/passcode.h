// The pass code of a site file.  A file keeps a salted key-derivation hash
// of its code in file_info.passcode, never the code itself:
//   "pbkdf2$<iterations>$<salt hex>$<key hex>"   (PBKDF2 with HMAC-SHA-256)
// Files written by older versions hold the plain code (at most 4
// characters); the check still accepts those.
#pragma once

#include <QString>

namespace dravin::files {

// Iterations of a new hash.  A check reads the count from the stored text.
inline constexpr int kPassCodeIterations = 20000;

// The stored form of `code` with a fresh random salt.
QString MakePassCodeHash(const QString &code);

// True when `typed` is the code behind `stored` (the stored text as the file
// holds it; Null and blank give an empty text).  The typed text is compared
// as typed; a plain legacy code is trimmed first.  An empty stored value
// matches nothing.  The comparison takes the same time wherever the first
// difference lies.
bool PassCodeMatches(const QString &typed, const QString &stored);

// True when `stored` is a hash this module made (and not a plain code).
bool IsPassCodeHash(const QString &stored);

} // namespace dravin::files
