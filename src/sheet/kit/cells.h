// One cell shown from, and stored into, its field through a codec: the one
// way every range puts a stored value on the sheet and takes it back.
//
// Rules: a value the codec cannot show gives its fallback text (the text of
// an unset value); a cell the grid refuses is skipped.  On save, a cell of an
// existing record that still shows what the stored value shows keeps the
// stored value, so a sheet saved unchanged leaves its table as it was; else
// the codec decides (blank: the field's unset value; a text it cannot read:
// the stored value stays).
#pragma once

#include "sheet/kit/program.h"

#include <QHash>

namespace dravin::sheet::kit {

// Within one fill or save a codec gives the same answer for the same value in
// the same column (item and station look-ups read tables the call does not
// change), so each answer is looked up once.  A show that throws is not
// remembered; a store that throws goes to the caller.
class CodecMemo {
public:
    std::optional<QString> show(const CellRef &cell, const FieldCodec &codec, const QVariant &value);
    std::optional<QVariant> store(const CellRef &cell, const FieldCodec &codec, const QString &text);

    // What an answer is remembered by: the codec, the column and the value
    // (a whole number by its value, anything else by its text, Null apart).
    struct Key {
        const FieldCodec *codec = nullptr;
        int col = 0;
        int kind = 0;          // 0 Null, 1 whole number, 2 text
        qint64 number = 0;
        QString text;
        bool operator==(const Key &o) const
        {
            return codec == o.codec && col == o.col && kind == o.kind && number == o.number && text == o.text;
        }
    };

private:
    QHash<Key, QString> shown_;
    QHash<Key, std::optional<QVariant>> stored_;
};

size_t qHash(const CodecMemo::Key &k, size_t seed = 0);

// The text of a stored value, or the codec's fallback when it cannot be
// shown (empty when that fails too).  Never throws.
QString ShownText(const CellRef &cell, const FieldCodec &codec, const QVariant &stored, CodecMemo *memo = nullptr);

// Shows a stored value in the cell (row, col).  Never throws.
void ShowCell(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant &stored,
              CodecMemo *memo = nullptr);

// The value to write for the cell (row, col); nullopt keeps what the field
// holds.  `loaded` is the stored value of an existing record (null for a new
// one): a cell still showing it keeps it.  A codec's throw goes to the caller
// (the save then fails as a whole).
std::optional<QVariant> CellValue(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant *loaded,
                                  CodecMemo *memo = nullptr);

// CellValue written into field `pos` of the record being edited or added.
// `existing`: the record was there before, its current value is the loaded
// one.  A field the record does not have (a table of a file made by an older
// version keeps the columns it was made with) is shown as empty: a cell that
// still shows that needs nothing, any other value stops the save
// (RefuseFieldTheTableLacks).
void StoreCell(RangeContext &ctx, db::Recordset &rs, bool existing, int pos, int row, int col, const FieldCodec &codec,
               CodecMemo *memo = nullptr);

// Stops a save that has a value for a field that `table` of the file lacks:
// throws db::DbError with the user's words, naming the table.  Every saver
// that meets such a field with a value to keep in it calls this, so that the
// value is not lost without a word.
[[noreturn]] void RefuseFieldTheTableLacks(const QString &table);
// The check StoreCell makes of a field `table` lacks: the field shows as
// empty, so a cell that still shows what an empty field shows needs
// nothing; any other value stops the save (RefuseFieldTheTableLacks).
void CheckFieldTheTableLacks(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QString &table,
                             CodecMemo *memo = nullptr);

// --- Saves that move records (packing a list, renumbering its entries,
// copying a record to other places).  A field nobody changed since the fill
// is written with the value the record its row came from held, wherever the
// save puts the row; a field the user or a rule changed is written as the
// sheet shows it.  What changed is what the sheet recorded
// (SheetGrid::cellChanged), never a comparison of texts.

// The value the record that row `row` came from held for the cell's field,
// while nobody changed the cell (row, col) since the fill: `heldBy` is
// asked with the row's filled row (SheetGrid::filledRow) and gives nullopt
// where that row came from no record.  Nullopt also for a changed cell: the
// caller writes what the sheet shows.
template <typename HeldBy>
std::optional<QVariant> HeldValue(const grid::SheetGrid &g, int row, int col, HeldBy &&heldBy)
{
    if (g.cellChanged(row, col))
        return std::nullopt;
    return std::forward<HeldBy>(heldBy)(g.filledRow(row));
}

// The value a save writes into `field` of `table`: a held value (HeldValue)
// as it is, even one the field's declaration would not take; any other in
// the form the field stores it.  A value the field cannot hold stops the
// save (db::FieldValueError) naming the table, the sheet's row `row` and
// the field.
QVariant FieldValue(const db::FieldDef &field, const QVariant &value, bool held, const QString &table,
                    const grid::SheetGrid &g, int row);

// The row whose fill would find the record grid row `row` stands for: its
// filled row (SheetGrid::filledRow), which follows the row through sorts
// and through the saves that move records (StoredRows); -1 where the row
// stands for no record (added since the fill, or left without one by a
// save).  On a grid whose rows were written without a fill, each row
// stands for the record of its own row.
int RecordRow(const grid::SheetGrid &g, int row);

// The record of `byIndex` (records keyed by the row a fill shows them in,
// less `first`) that a row whose record row is `filled` (RecordRow, or a
// filled row as HeldValue gives it) stands for; end where it stands for
// none (-1), never a record keyed -1 - first.
template <typename Map>
typename Map::const_iterator RecordAt(const Map &byIndex, int filled, int first)
{
    return filled < 0 ? byIndex.constEnd() : byIndex.constFind(filled - first);
}

// The data rows' records as a save that moves them leaves them: entry i of
// `filled` (one per grid row) is the row whose fill would find the record
// of grid row i now, -1 where the row has no record now.  Told to the sheet
// once the save has committed, so that the next save finds each row's
// record where it went (the dispatcher then shows what the file holds).
class StoredRows {
public:
    explicit StoredRows(const grid::SheetGrid &g);
    void at(int row, int filled) { filled_[static_cast<size_t>(row)] = filled; }
    // Hands the places to the sheet after the commit.
    void commit(RangeContext &ctx);

private:
    std::vector<int> filled_;
};

// Writes `value` into field `pos` of the record `rs` is editing or adding,
// in the same way: a held value as stored, any other through the field's
// check, a value the field cannot hold stopping the save naming the sheet's
// row `row` and the field.
void WriteField(db::Recordset &rs, int pos, const QVariant &value, bool held, const grid::SheetGrid &g, int row);

} // namespace dravin::sheet::kit
