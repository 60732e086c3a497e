// The pass code of a site file.  A file keeps a salted key-derivation hash
// of its code in file_info.passcode, never the code itself:
//   "pbkdf2$<iterations>$<salt hex>$<key hex>"   (PBKDF2 with HMAC-SHA-256)
// Files written by older versions hold the plain code (at most 4
// characters); the check still accepts those.
#pragma once

#include <QString>

namespace dravin::files {

// Iterations of a new hash.  A check reads the count from the stored text
// and accepts it only up to kPassCodeIterationsMax: a file that asks for more
// would hold the tool for seconds at each try, so it counts as damaged.
inline constexpr int kPassCodeIterations = 20000;
inline constexpr int kPassCodeIterationsMax = 100000;

// The stored form of `code` with a fresh random salt.
QString MakePassCodeHash(const QString &code);

// True when `typed` is the code behind `stored` (the stored text as the file
// holds it; Null and blank give an empty text).  A code is its text without
// leading and trailing blanks, as New stores it: both sides are trimmed.  An
// empty stored value, or an empty code, matches nothing.  The comparison
// takes the same time wherever the first difference lies.
bool PassCodeMatches(const QString &typed, const QString &stored);

// True when `stored` is a hash this module made (and not a plain code).
bool IsPassCodeHash(const QString &stored);

// False when `stored` has the form of a hash but is not one this module
// accepts (an iteration count out of bounds, a bad salt or key): the file
// holding it is damaged.  A plain legacy code, or none, is sound.
bool PassCodeStoredFormSound(const QString &stored);

} // namespace dravin::files
