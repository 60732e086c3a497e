// The text of the cell being edited as it showed when the cell was entered,
// blanks kept (CellOldValue holds it trimmed): a refused edit puts it back
// as it was, so that a text stored with blanks around it is not changed by
// an edit the sheet did not take.
#pragma once

#include <QString>

namespace dravin::sheet::edit {

// Set with CellOldValue when a cell is entered; read by PutBack, which puts
// it back unless a rule has set CellOldValue to another text since.
QString &CellOldText();

} // namespace dravin::sheet::edit
