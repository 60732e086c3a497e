// The regular sheet shapes, described by small tables: one row per port
// (rows from MakePortRows, the record found by port_no) and one row per
// numbered entry (rows 0 to n - 1, the record found by the entry number and,
// for per-tenant lists, the tenant).  A descriptor names, per grid column,
// the field behind it and how its value reads as text.  An irregular program
// is a plain function that uses the codecs and KeyedTable directly.
#pragma once

#include "sheet/core/kit/codecs.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace dravin::sheet::kit {

enum class Codec {
    Number,       // decimal; blank stores Null
    Word,         // 16-bit field by the sign rule
    ItemCode,     // item text of code + offset
    Text,         // text, cut to maxBytes bytes when maxBytes > 0
    Station,      // port field shown as the port's station number
    Destination,  // none / special / port / dial code
    DialCode,     // packed four places
};

struct FieldColumn {
    int col = 0;            // grid column
    int field = 0;          // field position in the table
    Codec codec = Codec::Number;
    int offset = 0;         // ItemCode: added to the stored code
    int maxBytes = 0;       // Text: byte length of the field
    QVariant none;          // a stored value that means "not set" (besides Null)
    DestinationTexts dest;  // Destination
};

// Loader side of one cell: the text of a field value; Null or the column's
// none value give the default text of the column (default texts of the
// program, field index = the column, other key 1).
QString CellText(RangeContext &ctx, const FieldColumn &column, const QVariant &value);
// Saver side: the value stored for a cell text (trimmed first).  Throws when
// the text cannot be stored (the save then fails as a whole).
QVariant CellValue(RangeContext &ctx, const FieldColumn &column, const QString &text);

// One row per port.
struct PortSheet {
    int16_t table = 0;                 // 0: the program's own table
    std::vector<FieldColumn> columns;
    bool makeRows = true;              // build the rows with MakePortRows first
};
// Loader: the rows (when makeRows), then each row's record by the port in
// column 0; a port without a record gets the default texts.  Every cell is
// guarded.
void LoadPortSheet(RangeContext &ctx, const PortSheet &sheet);
// Saver: each row's record by port (added when missing), the described
// fields written; never deletes.  Throws on a failed write.
void SavePortSheet(RangeContext &ctx, const PortSheet &sheet);

// One row per numbered entry.
struct EntrySheet {
    int16_t table = 0;                 // 0: the program's own table
    QString entryField = QStringLiteral("entry_no");
    QString tenantField;               // per-tenant lists: the field holding the tenant index
    int count = 0;                     // entries 0 to count - 1
    int shownFrom = 1;                 // column 0 shows the entry number + shownFrom
    std::vector<FieldColumn> columns;
};
void LoadEntrySheet(RangeContext &ctx, const EntrySheet &sheet);
void SaveEntrySheet(RangeContext &ctx, const EntrySheet &sheet);

} // namespace dravin::sheet::kit
