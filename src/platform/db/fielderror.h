// A value that its field cannot hold, as the database layer refuses it
// (coerceForField): the error numbers, and the error that names the table.
#pragma once

#include "platform/db/database.h"

namespace dravin::db {

// A whole number outside the range of its field, and a text longer than
// its field's width.  The layer's own numbers: no result code of the engine
// shares them, so neither reads as one of its causes (CauseOf).
constexpr int kOutOfRangeError = 3349;
constexpr int kTooLongError = 3163;

// Such a value met while a record of `table` was written.
class FieldValueError : public DbError {
public:
    FieldValueError(const DbError &e, const QString &table) : DbError(e.number(), e.text()), table_(table) {}
    const QString &table() const { return table_; }
    // Where the value came from, when the writer knows it: the sheet's row
    // (as the user counts it, the first data row 1) and the field's name.
    int row() const { return row_; }
    const QString &field() const { return field_; }
    void setPlace(int row, const QString &field)
    {
        row_ = row;
        field_ = field;
    }

private:
    QString table_;
    int row_ = 0;
    QString field_;
};

} // namespace dravin::db
