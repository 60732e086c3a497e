// The tool's settings: string values in sections, kept in an INI file in
// place of the registry.  Value names match without regard to case (they are
// stored upper-case), and a missing value differs from an empty one.
#pragma once

#include <QString>
#include <optional>

namespace dravin::settings {

// The key path every setting of the tool lives under; the section name
// follows it directly (FORMDEF, COMMSETUP, OPTION).
inline constexpr const char *kKeyPath = "SOFTWARE\\Quorvane\\Tavrin_12\\";

// Where the settings file lives.  By default a file in the user's
// configuration folder; DRAVIN_SETTINGS (environment) or setFilePath (tests,
// command line) move it.
QString filePath();
void setFilePath(const QString &path);

// Reads a value; std::nullopt when the section or value is absent, or the
// stored value is not a string.  `keyPath` is kKeyPath followed by a section.
std::optional<QString> GetRegString(const QString &keyPath, const QString &valueName);
// Writes a value (creating the section); failures are silent.
void SetRegString(const QString &keyPath, const QString &valueName, const QString &text);

// Shorthands with the section alone ("FORMDEF").
std::optional<QString> get(const QString &section, const QString &valueName);
void set(const QString &section, const QString &valueName, const QString &text);

// Removes a value (tests).
void remove(const QString &section, const QString &valueName);

} // namespace dravin::settings
