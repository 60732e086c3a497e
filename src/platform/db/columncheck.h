// The CHECK constraint the database layer declares on a column, for code
// that compares a table's declaration with the layer's own.
#pragma once

#include "platform/db/database.h"

#include <QString>

namespace dravin::db {

// The CHECK constraint this layer declares on a column of `field`'s type
// (its range, its width); empty for a type it gives none.
QString columnCheckSql(const FieldDef &field);

} // namespace dravin::db
