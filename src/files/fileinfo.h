// The header table file_info of a program database: which row is in force,
// what it says about the site, and the stamping of a new file's row.
//
// Forms: the current one has 11 columns (version_head, version_major,
// version_minor, version_tail, country_id, country_name, country_mask,
// system_name, System_id, passcode, use); an older one has 10, with the
// system kind in column 0; any other count is older still, and its first row
// counts.  In the 10- and 11-column forms the row in force is the first
// whose use is true: any value but 0 (this tool writes -1, other programs
// may write 1).
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace dravin::files {

// The system kind this tool programs.
inline constexpr int16_t kOwnSystemKind = 38;

// True when a system kind read from a database belongs to this tool: neither
// Null nor 255, and 38.
bool SystemKindPasses(const QVariant &kind);

// A file's version, major * 100 + minor, from its two version fields.  A
// blank field counts as 0; text that is no number, or a part outside 0-99,
// throws db::DbError whose text (32258) names both fields.
int16_t FileVersionFromFields(const QVariant &majorField, const QVariant &minorField);

// The row in force of `file_info`, positioned in `rs` ("SELECT * FROM
// file_info"); false when there is none.  Throws db::DbError.
bool FindRowInForce(db::Recordset &rs);

// Whether a field of file_info holds no value: Null, or 255 (the mark the
// releases write for none).
bool FileInfoValueMissing(const QVariant &v);

// The system kind of the row of file_info `rs` stands on (column 0 of the
// 10-column form, System_id otherwise).
QVariant FileSystemKindOfRow(const db::Recordset &rs);

// The system kind the file's row in force gives (column 0 of the 10-column
// form, System_id otherwise); Null when there is no row.  Throws db::DbError
// when the table cannot be read.
QVariant FileSystemKindValue(db::Database &db);

// The version of the file's row in force (0 when there is no row); nullopt
// when the table or its version fields cannot be read.
std::optional<int16_t> FileVersionOf(db::Database &db);

// What the pass-code window reads from a file.  Missing values take the
// defaults given.
struct FileFacts {
    QString storedPassCode;      // as stored (a hash, or a plain legacy code), trimmed
    uint8_t country = 1;         // country_id
    uint8_t systemKind = 1;      // System_id, or column 0 of the 10-column form
    int16_t version = 0;         // version_major * 100 + version_minor
};

// Reads the facts of the row in force; the defaults when the table has no
// row.  Throws db::DbError when the table cannot be read or its pass code is
// a hash this tool does not accept (a damaged file).
FileFacts ReadFileFacts(db::Database &db);

// Puts the row of `systemKind` whose country_mask covers `countryCode` in
// force: country_id, country_name, the hashed pass code and use = true.
// Returns the row's version, or std::nullopt when no row covers the country
// (nothing is changed then).  With `stampVersion` the row's version columns
// are first set from it (a file made for a download).  Throws db::DbError.
std::optional<int16_t> StampFileInfo(db::Database &db, int16_t systemKind, int16_t countryCode,
                                     const QString &countryName, const QString &passCode,
                                     std::optional<int16_t> stampVersion = std::nullopt);

} // namespace dravin::files
