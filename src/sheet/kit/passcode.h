// The default pass code of a pass code cell, as a setting may give it.
#pragma once

#include <QString>

namespace dravin::sheet::kit {

// The keys a pass code cell takes from the user: digits only, or any
// printable character.
enum class PassCodeKeys { Digits, Any };

// The pass code a blank pass code cell stores: the setting OPTION\`valueName`
// when, without blanks around it, it is a code the cell would take from the
// user (four characters its keys allow, no blank among them) other than the
// mask "****", else `builtIn`.
QString DefaultPassCode(const QString &valueName, const QString &builtIn, PassCodeKeys keys);

} // namespace dravin::sheet::kit
