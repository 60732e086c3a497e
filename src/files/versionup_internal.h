// Pieces of the schema version-up: the working context over the copy being
// converted, the table copies, the stamp of file_info, the log lines and the
// steps.  Used by the driver (versionup.cpp) and by the tests.
#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>

namespace dravin::files::versionup {

// The name under which the template is attached to the file's connection.
inline constexpr const char *TemplateSchema = "tpl";

// What the steps work on: the copy of the user's file (with the template
// attached as "tpl": its rows and table definitions), the site, the log lines
// composed so far and whether anything in the file changed.
class Context {
public:
    Context(db::Database &file, int16_t countryCode, int16_t systemKind)
        : file(file), CountryCode(countryCode), SystemKind(systemKind) {}

    db::Database &file;
    int16_t CountryCode;
    int16_t SystemKind;
    bool changed = false;
    QStringList lines;
    // The file's table whose columns or rows the action under way takes:
    // an error that comes from that table's form names it to the user.
    // Each action sets it before it reads the table.
    QString tableAtWork;

    // Tables this run rebuilt to the template's definition and nothing wrote
    // to since (kept only while a WriteWatch is on): the columns their rows
    // were carried over by, and whether carrying the rows over once more
    // gives the same rows (a key every template row fills, or no template
    // rows).
    struct Rebuilt {
        int first = 0;
        int last = 0;
        bool repeatable = false;
    };
    QHash<QString, Rebuilt> rebuilt;
    bool watching = false;
    // Tables this run has brought to the template's definition.
    QSet<QString> reshaped;
    // Set while the steps run on a file of the oldest form whose tables
    // BringUpTheOldestForm has brought to the template's definition, each
    // with every column it held: a step's rebuild of a table the file holds
    // then leaves it as it is, and only a table the file lacks is made.
    bool formsBroughtUp = false;
    QHash<QString, std::optional<db::TableDef>> templateDefs;
    // Every table rebuild or make of this run, in order: the table and the
    // last column carried over (tests compare them with StepTables()).
    QVector<std::pair<QString, int>> copies;

    // Log forms.
    void heading(const QString &text);
    void entry(const QString &text);
    void entryWithNote(const QString &text, const QString &note);
    void entryWithClosingNote(const QString &text, const QString &note);

    // Plain SQLite statements on the file (names quoted by the caller, values
    // bound): the number of rows changed, the rows a query gives, and whether
    // it gives any.
    int exec(const QString &sql, const QVariantList &params = {});
    QVector<QVariantList> rows(const QString &sql, const QVariantList &params = {});
    bool any(const QString &sql, const QVariantList &params = {});

    // The template's definition of a table, read once (the template does not
    // change during the run); null when the template has no such table.
    const db::TableDef *templateDef(const QString &table);

    // Column names of a table of the file, by position; throws when the table
    // is missing.
    QStringList columns(const QString &table);
    // Adds a row whose first columns take `values` (the others their default).
    void insertByPosition(const QString &table, const QVariantList &values);
    // Adds a row with the given positions set (the others their default).
    void insertAt(const QString &table, const QVector<std::pair<int, QVariant>> &values);
};

// While it lives, a statement prepared on the file that writes to a table (or
// drops or alters it) removes that table from ctx.rebuilt: a later rebuild of
// it then runs in full.
class WriteWatch {
public:
    explicit WriteWatch(Context &ctx);
    ~WriteWatch();
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

private:
    Context &ctx_;
};

// The error of a file whose tables are not of the version it claims.
inline constexpr int kErrorWrongShape = 3062;
// The errors of a table of the file that lacks a column the steps address
// by position, of a file that lacks a table, and of a template that lacks
// one (the tool's own, not the file's).
inline constexpr int kErrorNoColumn = 3265;
inline constexpr int kErrorNoTable = 3078;
inline constexpr int kErrorTemplateLacks = 3011;
// Whether an error met while an action took ctx.tableAtWork comes from the
// form of that table: a column or the table that the statement names is
// not there, a column the steps address by position is missing, or a value
// that the table's columns put where it does not fit.
bool FromTableForm(const db::DbError &e);

// Brings table `table` of the file to the template's definition: the new
// table gets the template's rows, then one row for each row the file's table
// held: its columns first to last (by position) each take the value of the
// old table's column of the same name (a column the old table lacks keeps
// its default).  A table the file
// lacks is created with the template's rows only.  A table with columns
// beyond `last` before this run reshaped it is of a later version than the
// file claims: its cells would be lost, so the run stops (kErrorWrongShape).
void CopyTableDefinition(Context &ctx, int16_t table, uint8_t first, uint8_t last);

// Tables whose template has a column, of the width the link carries, for
// every field of their message (701, 834, 840, 841, 8411, 864, 997, 8301): a
// file's table of another definition is made anew from the template and its
// columns carried over by name, so a download keeps every byte the exchange
// sends.  A table already like the template is left alone.
void WidenToTemplate(Context &ctx);
// The tables WidenToTemplate brings to the template's form.
QStringList WidenedTables();
// Creates table `target` in the file from the template and adds one row for
// each row of the file's table `source` (the target's columns first to last,
// each from the source's column of its name); nothing when the file has
// `target` already.
void CopyTableDefinitionAs(Context &ctx, const QString &source, const QString &target, uint8_t first,
                           uint8_t last);

// The log header for the file_info row in force of `file` at `now`.
QStringList ConversionLogHeader(db::Database &file, const QDateTime &now);

// What stamping file_info found.
struct FileInfoStamp {
    int16_t sourceVersion = 0;            // the template's version
    std::optional<int16_t> systemKind;    // set when an older form gave kind 2
};
// Stamps the file's file_info row from the template's row of the site.
FileInfoStamp UpdateFileInfo(Context &ctx);

// What a step does to the form of a table: `step` is the version the step
// starts from; it rebuilds `table` from the template carrying its columns 0
// to `last` over, or (`makes`) makes the table, which a file of that
// version lacks.
struct StepTable {
    int16_t step;
    const char *table;
    int last;
    bool makes;
};
// Every such action of the steps, in the order they take them.
const QVector<StepTable> &StepTables();

// The form of a table in a file of an older version, before the steps run:
// the template's first `width` columns (0: no such form), the template's
// own columns when `templateForm`, and whether the file may lack it.
struct TableForm {
    int width = 0;
    bool mayLack = false;
    bool templateForm = false;
};
// The forms of the tables a file of `version` holds that the version-up
// rebuilds, makes, widens or reads by position; empty for the current
// version and later ones.  The column names count, and whether a column is
// a text.
QHash<QString, TableForm> FormsOfVersion(int16_t version);
// The first table of the file (sorted by name) that is in none of the
// forms of `version`; empty when all are.  Run before any step: a step
// would carry the columns of another form into the wrong fields.
QString TableUnlikeItsVersion(Context &ctx, int16_t version);
// Brings each table of a file of the oldest form (before the first step)
// that the steps rebuild or make and that is not as the template declares
// it to the template's form, widened with the template's defaults, its
// values kept in the columns of their names.  A table the file lacks is
// left to the steps, which make it (some from another table's rows).
void BringUpTheOldestForm(Context &ctx);

// The steps, in the order they run.
void VersionUpFrom300(Context &ctx);
void VersionUpFrom301(Context &ctx);
void VersionUpFrom302(Context &ctx);
void VersionUpFrom303(Context &ctx);
void VersionUpFrom304(Context &ctx);
void VersionUpFrom305(Context &ctx);
void VersionUpFrom306(Context &ctx);
void VersionUpFrom375(Context &ctx);

struct Step {
    int16_t version;              // the schema version the step starts from
    const char *name;
    void (*run)(Context &);
};
// The steps a file of `version` goes through, in order.
QVector<Step> StepsFor(int16_t version);
// The steps whose rows a file of the oldest form gets, read from its tables
// before BringUpTheOldestForm brings them up; they run after it, with
// ctx.formsBroughtUp set, so that the file gets what each of them adds as a
// file of 3.00 does: the steps from the first one any of whose tables the
// file holds as it was before that step (narrower than the template, or
// missing where the step makes it).  A file that only lacks the tables of
// the last steps gets only those steps' rows; one whose tables are all of
// the current form gets none.
QVector<Step> StepsForTheOldestForm(Context &ctx);

// Tests: called with the step's name after each step has done its work; a
// hook that throws makes that step fail.  An empty function removes it.
void SetStepHook(std::function<void(const QString &step)> hook);
void RunStepHook(const QString &step);

} // namespace dravin::files::versionup
