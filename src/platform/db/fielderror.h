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

private:
    QString table_;
};

} // namespace dravin::db
