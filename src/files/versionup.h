// The cumulative schema version-up of older program database files, and the
// schema version the sheets use for an exchange's software version.
#pragma once

#include "files/sitetables.h"

#include <QHash>
#include <QString>
#include <cstdint>

namespace dravin::files {

// The schema version of the template: an open file of an older one is
// brought up to it.
inline constexpr int16_t kCurrentSchemaVersion = 375;

// The program tables the version-up steps rebuild or add, each with the
// most columns a file older than the first step holds of it (the last
// column the first rebuild of it carries over, plus one), or 0 for a table
// the steps add (such a file lacks it, or holds it as the template does).
// Such a file may lack any of them: the version-up makes the table it lacks.
const QHash<QString, int> &TablesBeforeTheSteps();

// A file of the current version whose tables are those of the oldest form:
// an earlier release stamped it current without bringing its tables up.
// Each table of `file` that is not as the template (`wanted`) declares it
// must be as the oldest form wrote it: one the steps rebuild, holding the
// template's first columns that a file older than the first step holds,
// or one the steps make, missing.  The first table (sorted by name) that is
// neither like the template nor in that form; empty when there is none.
// file_info is checked as TableUnlikeTemplate checks it.
QString TableUnlikeTemplateOrTheOldestForm(const TableColumns &file, const TableColumns &wanted);
// Whether a table of `file` unlike the template is in the oldest form (as
// above): the file shows the oldest form somewhere.
bool HoldsTablesOfTheOldestForm(const TableColumns &file, const TableColumns &wanted);

// The private copy at `path` of a user's file, when it holds its texts in
// UTF-16 (as a file another program wrote may), written anew in UTF-8 with
// every table, row number, value and index as it was: the template, in
// UTF-8, and any other database of this tool can be attached only to a
// file of its own text encoding.  A copy in UTF-8 is left as it is.  The
// copy was checked before (no view or trigger, the template's tables with
// their rules).  Each value goes over as the engine holds it, without a
// conversion other than its text's encoding.  Throws db::DbError.
void RewriteCopyInUtf8(const QString &path);

// The schema version of the sheets for an exchange's software version
// (compared as a signed 16-bit number).
int16_t DbVersionForSource(int16_t sourceVersion);
// Sets state().DbVersion from state().SourceVersion by the map above.
void SetDbVersion();

// Brings the program database file at state().DbFilePath, of schema version
// `version`, up to the current schema and writes conversion.log.  Works on a
// copy, with the progress window showing: the user's file is replaced only
// when every step succeeded, and is left untouched when nothing had to change.  Off line (or with a transfer
// pending) it stamps the file's file_info from the template; off line it then
// sets DbVersion to 375, and SourceVersion to the template's version.
// Returns false (and has told the user which step failed) when it did not
// succeed; the file is then exactly as it was.  A ProgramDb open on the file
// is closed for the run and opened again afterwards.  Before any step, a
// file that carries a view or a trigger is refused naming it, and one
// whose table has rules unlike the template's (TableRulesUnlikeTemplate),
// or a table the version-up rebuilds, makes, widens or reads by position
// that is in no form its version wrote, is refused naming that table.  A
// file of the oldest form (before the first step) is given every table and
// column of the current form, and the rows of each step its tables had not
// been through (StepsForTheOldestForm), as a file of 3.00.  The converted copy must hold every table of
// the template with its columns (sitetables.h); a file that does not is
// refused with that reason.  A refused file is left as it was.
bool VersionUpDatabase(int16_t version);
// The same for the version in state().DbVersion.
bool VersionUpDatabase();

// The file at state().DbFilePath, of the current version: when a table of
// it is in the oldest form (HoldsTablesOfTheOldestForm) and each table not
// as the template declares it is (TableUnlikeTemplateOrTheOldestForm), the
// file is brought up whole as a file of the oldest form is, under the rules
// of VersionUpDatabase (the copy, the user who may write the file, the
// refusals and their messages), its file_info left as it is; with another
// table unlike the template besides, it is refused naming that table.  A
// file with no table of the oldest form is left as it is (File > Open has
// checked it against the template).  False when it was refused (the user
// told why, the file as it was); true otherwise.
bool BringUpTheOldestFormStampedCurrent();

// Takes the site file at state().DbFilePath, of schema version `version`,
// into use: every path that opens a file another program or release wrote
// calls it (File > Open, the on-line transfer's file, the conversion's
// source).  A file of an older version goes through VersionUpDatabase; a
// file of the current version or a later one is refused, read only and
// naming the table (or the view or trigger and its table), when it carries
// SQL of its own, a table's rules are unlike the template's, or a table is
// unlike the template (the current version: nor in the oldest form), and a
// current file of the oldest form is then brought up whole
// (BringUpTheOldestFormStampedCurrent).  False when the file was refused
// (the user told why, the file as it was; off line DbVersion is then the
// current version's, not the refused file's); true when it may be used.
bool BringUpOpenFile(int16_t version);

} // namespace dravin::files
