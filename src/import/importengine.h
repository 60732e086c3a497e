// Spreadsheet import: the fields each program takes, the checks of the
// user's field mapping, and the engine that writes the rows of a worksheet
// rectangle into the program's table of the site file.  No windows here:
// the import window hands the cells and the mapping in and answers the
// engine's questions through a callback.
#pragma once

#include "platform/db/database.h"
#include "platform/spreadsheet/cellblock.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace dravin::import {

// The programs the import serves, in the order the window lists them.
const QVector<int16_t> &ImportPrograms();

// Number of fields of a program (0 for a program the import does not serve).
int FieldCount(int16_t program);
// Fields (1-based) that must be given a column.
QVector<int> RequiredFields(int16_t program);
// Whether the tenant choice applies to the program (not for 705 and 728).
bool UsesTenant(int16_t program);
// The field titles, from the program's header texts in the layout database.
QStringList FieldTitles(int16_t program, db::Database &layoutDb);

// The answer to an overwrite question.
enum class Answer : uint8_t { No = 0, Yes = 1, NoToAll = 2, YesToAll = 3 };

// Asks the user; `message` is the question's own line (empty for the
// question about a whole stored list), `allowAll` whether an answer may
// stand for the rest of the run.
using AskFunction = std::function<Answer(const QString &message, bool allowAll)>;

// A refusal of the mapping: the message, its title, whether it is an error
// (else information), and the field row (1-based) the cursor goes to.
struct MappingRefusal {
    QString text;
    QString title;
    bool error = false;
    int fieldRow = 0;
    bool clearCell = false;
};

// Checks the column numbers typed for each field (one text per field, in
// field order) against the columns read; on success fills `columns` with
// each field's column counted from 0, or -1 for a field without a column.
std::optional<MappingRefusal> CheckMapping(int16_t program, const QStringList &typed,
                                           const QStringList &titles, int fileColumns,
                                           QVector<int> *columns);

struct ImportRequest {
    int16_t program = 0;
    int tenant = 0;                 // 0 tenant 1, 1 tenant 2
    QVector<QStringList> rows;      // the data rows read, in the worksheet's order
    QVector<int> columns;           // per field: its column, or -1 without one
    QStringList titles;             // per field: its title (for the questions)
    int16_t systemKind = 38;
    QString specialText;            // text of the special destination (714)
};

// Fills request.rows with what the import reads of `cells`: each row holds
// the columns the mapping (request.columns) names and no other, and
// request.columns is pointed at them.
void TakeMappedCells(ImportRequest &request, const spreadsheet::CellBlock &cells);

struct ImportOutcome {
    int added = 0;
    int edited = 0;
    int skipped = 0;
    int pastLimit = 0;              // entries numbered past the program's limit
};

// Runs the import in one transaction of `programDb`: on any failure nothing
// is written and the error is thrown (db::DbError or std::runtime_error).
ImportOutcome ImportToTable(db::Database &programDb, db::Database &layoutDb,
                            const ImportRequest &request, const AskFunction &ask);

// Text helpers shared with the window and the tests.
bool IsNumericText(const QString &text);
// The number a text begins with (blanks skipped; 0 when it does not begin
// with one).
double LeadingNumber(const QString &text);

} // namespace dravin::import
