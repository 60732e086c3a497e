#include "transfer/encodetable.h"

#include "core/declaredcolumns.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "transfer/fieldcodec.h"
#include "transfer/tablelayouts.h"

namespace dravin::transfer {

namespace {

// The rows of the table to send, each field read from the column of its
// name in the order the table is declared: the encoder takes the fields by
// position, and a file may hold a column of another program's own among
// them.
QString readingQuery(db::Database &file, int16_t table, const UploadChoice &choice, QVariantList &params)
{
    const QString select = app::DeclaredSelect(file, QString::number(table));
    switch (table) {
    case 606: return select + QStringLiteral(" ORDER BY port_no");
    case 714: return select + QStringLiteral(" ORDER BY tenant_no,entry_no");
    case 997:
        params << (choice.group997 == 1 || choice.group997 < 0 ? 1 : 0);
        return select + QStringLiteral(" WHERE (item = ? and clear = 1) ORDER BY [index]");
    default: return select;
    }
}

// Texts whose Null leaves the field's bytes 0 instead of spaces.
bool nullTextIsZeros(int16_t table, int column, int dbVersion)
{
    switch (table) {
    case 840: return column == 11 || column == 12;
    case 841: return column == 16 || column == 17 || (column == 72 && dbVersion >= 300);
    case 8411: return column == 16 || column == 17 || column == 72;
    default: return false;
    }
}

// Writes the fields of one record; stops at the first value that its field
// cannot carry and says which column it was.
class RecordWriter {
public:
    RecordWriter(const db::Recordset &row, QByteArray &tx) : row_(row), tx_(tx) {}

    // False: column `refused` holds a value the field cannot carry.
    bool bytes(int first, int count, int32_t at) { return packed(first, count, at, 1, PackByteFields); }
    bool words(int first, int count, int32_t at) { return packed(first, count, at, 2, PackWordFields); }

    // A text of `width` bytes: trimmed of spaces (only spaces) unless
    // `asStored`; Null gives spaces,
    // or leaves zeros when `nullZeros`.
    bool text(int column, int width, int32_t at, bool asStored = false, bool nullZeros = false)
    {
        if (column >= row_.fieldCount() || at < 0 || qint64(at) + width > tx_.size())
            return true;   // the table lacks the column, or the write is lost
        const QVariant v = row_.value(column);
        if (v.isNull()) {
            if (!nullZeros)
                PackTextField(QString(), tx_, static_cast<int16_t>(width), at);
            return true;
        }
        const QString stored = v.toString();
        const QString t = asStored ? stored : TrimSpaces(stored);
        if (codepage::Encode(TrimSpaces(t)).size() > width || !PackTextField(t, tx_, static_cast<int16_t>(width), at)) {
            refused = column;
            return false;
        }
        return true;
    }

    int refused = -1;

private:
    using Packer = int (*)(const db::Recordset &, QByteArray &, int, int, int32_t);
    bool packed(int first, int count, int32_t at, int width, Packer pack)
    {
        // Columns the table lacks, and writes beyond the buffer, are not
        // values that were refused.
        const int present = qMax(0, qMin(count, row_.fieldCount() - first));
        const int inside = at < 0 ? 0 : qMax<qint64>(0, qMin<qint64>(present, (tx_.size() - at) / width));
        const int done = pack(row_, tx_, first, inside, at);
        if (done < inside) {
            refused = first + done;
            return false;
        }
        return true;
    }

    const db::Recordset &row_;
    QByteArray &tx_;
};

} // namespace

std::optional<EncodedTable> EncodeTableForUpload(const MsgLayout &layout, const UploadChoice &choice)
{
    app::State &st = app::state();
    const int16_t table = layout.mmcNo;
    EncodedTable unreadable;
    unreadable.table = table;
    unreadable.unreadable = true;
    if (!st.ProgramDb || !st.ProgramDb->isOpen() || layout.recordSize <= 0)
        return unreadable;
    std::unique_ptr<db::Recordset> rs;
    try {
        QVariantList params;
        st.SqlText = readingQuery(*st.ProgramDb, table, choice, params);
        rs = st.ProgramDb->openRecordset(st.SqlText, params);
    } catch (const db::DbError &) {
        return unreadable;
    }
    if (rs->recordCount() == 0)
        return std::nullopt;

    EncodedTable out;
    out.table = table;
    out.recordSize = layout.recordSize;
    out.recordCount = rs->recordCount();
    out.data = QByteArray(out.recordSize * out.recordCount, '\0');

    const LayoutSite site = CurrentLayoutSite();
    const auto runs = FixedLayoutOf(table, layout, site, Direction::Upload);
    const QSet<int> textFields = TextFieldsOf(table, layout);
    int32_t position = 0;   // the generic rule writes on through all records
    int k = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++k) {
        RecordWriter w(*rs, out.data);
        bool ok = true;
        if (runs) {
            const int32_t start = k * out.recordSize;
            for (const LayoutRun &run : *runs) {
                const int32_t at = start + run.offset;
                switch (run.kind) {
                case RunKind::Byte: ok = w.bytes(run.firstColumn, run.columns(), at); break;
                case RunKind::Word: ok = w.words(run.firstColumn, run.columns(), at); break;
                case RunKind::Text:
                    ok = w.text(run.firstColumn, run.bytes, at, (table == 601 || table == 6000) && run.firstColumn == 55,
                                nullTextIsZeros(table, run.firstColumn, site.dbVersion));
                    break;
                case RunKind::Character:
                    for (int i = 0; i < run.bytes && ok; ++i)
                        ok = w.text(run.firstColumn + i, 1, at + i);
                    break;
                }
                if (!ok)
                    break;
            }
        } else {
            for (int c = 0; c < layout.fieldCount && ok; ++c) {
                const int size = layout.fieldSize(c);
                if (size <= 0)
                    continue;   // not carried: the next field follows on
                if (size >= 3 || textFields.contains(c))
                    ok = w.text(c, size, position);
                else if (size == 1)
                    ok = w.bytes(c, 1, position);
                else
                    ok = w.words(c, 1, position);
                position += size;
            }
        }
        if (!ok) {
            out.refusal = UploadRefusal{table, k + 1, w.refused};
            return out;
        }
    }
    return out;
}

} // namespace dravin::transfer
