// The shared shape of the list programs of 700-719: a table of records keyed
// by an entry number within a scope (a tenant, or the whole table), one
// sheet row per entry.  A list either keeps one record per row or is packed
// from entry 0 on save (rows whose key cell is blank are dropped, a
// placeholder keeps the scope from becoming empty).
//
// What every list keeps on save: a cell that still shows what its stored
// value shows (read with the row's earlier cells, so that a target whose
// kind changed is read again) keeps that value; a text no code or port has
// keeps the stored value; the fields no cell shows keep theirs; records of
// entries the sheet has no row for stay.  Every write is a bound value
// inside the save's one transaction.
#pragma once

#include "sheet/kit/cellstore.h"
#include "sheet/kit/context.h"

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace dravin::programs::list700 {

// Every field of a record, by position: as many as its table has in the
// file.  A field past them is not there to be read or set: that fails the
// save (db::DbError), as a recordset refuses a field it does not have,
// instead of writing past the record.
class Row : public QVariantList {
public:
    using QVariantList::QVariantList;
    Row() = default;
    Row(const QVariantList &fields) : QVariantList(fields) {}
    Row(QVariantList &&fields) : QVariantList(std::move(fields)) {}

    QVariant &operator[](qsizetype pos);
    const QVariant &operator[](qsizetype pos) const;
};
using sheet::kit::RangeContext;

struct Cell {
    int col = 0;
    // The text of a record's value (the whole record is given).
    std::function<QString(RangeContext &, const Row &)> show;
    // Writes the trimmed cell text into the record; false when the text
    // names nothing the field can hold (the record keeps its value).
    std::function<bool(RangeContext &, const QString &, Row &)> write;
    // Why a text write() cannot keep is refused when it is typed.
    sheet::kit::StoreRefusal refusal{};
};

struct EntryList {
    QString table;
    QStringList scopeFields;          // e.g. tenant_no; empty: the whole table
    QVariantList scopeValues;
    QString entryField = QStringLiteral("entry_no");
    // Packed: rows whose cell in keyCol is blank are dropped and the entries
    // are numbered from 0; otherwise the entry of a row is column 0 - 1.
    bool packed = false;
    int keyCol = 1;
    // A found record whose field at emptyPos is Null or blank shows an empty
    // row (-1: every found record is shown).
    int emptyPos = -1;
    std::vector<Cell> cells;
    // The text of a cell of a row without a record (default: empty).
    std::function<QString(RangeContext &, int row, int col)> missing;
    // Values of a record the sheet adds, before its cells are written.
    std::function<void(RangeContext &, Row &)> fresh;
    // The record kept when a packed list saves no entry; null: none.
    std::function<void(RangeContext &, Row &)> placeholder;
};

void LoadList(RangeContext &ctx, const EntryList &list);
// Throws on a failed write (the save rolls back whole).
void SaveList(RangeContext &ctx, const EntryList &list);

// A cell over one field at `pos`: `show` gives the text of a stored value,
// `store` the value of a (trimmed, non-blank) text, nullopt for a text the
// field keeps its value for; such a text is refused with `refusal`.
Cell ValueCell(int col, int pos, std::function<QString(RangeContext &, const QVariant &)> show,
               std::function<std::optional<QVariant>(RangeContext &, const QString &)> store,
               sheet::kit::StoreRefusal refusal = {});

// The verdict on `text` typed into `cell`, written by the cell's own write()
// into `record` (the record the row stands for, or a new one) of `table`: a
// text it cannot keep, that fails the save or a field's type, or that shows
// as another text it would not store alike, is refused with the cell's
// refusal; a text shown otherwise (cut to fit, the none entry shown blank,
// a cleared cell as the text of the value its blank stores) shows so at
// once.
sheet::kit::StoreVerdict CheckCell(RangeContext &ctx, const QString &table, const Cell &cell, Row record,
                                   const QString &text);
// The verdict on a text typed into (row, col) of a sheet whose rows are
// records written cell by cell: CheckCell of the column's cell on `base`
// (the record the save starts from for the row) after the row's earlier
// cells wrote into it.  Where the save writes every cell of the row
// (`wholeRow`), the later cells write after it too, as the save writes them,
// so a cell whose field a later cell writes (a kind written with its
// destination) shows what the save leaves in it.  nullopt for a column no
// cell stores.
std::optional<sheet::kit::StoreVerdict> CheckRowCell(RangeContext &ctx, const std::vector<Cell> &cells,
                                                     const db::TableDef &def, Row base, int row, int col,
                                                     const QString &text, bool wholeRow = false);
// CheckRowCell over the record of the row's entry in `list`; a cleared cell
// of a named row shows what the list's save writes for it.
std::optional<sheet::kit::StoreVerdict> CheckListCell(RangeContext &ctx, const EntryList &list, int row, int col,
                                                      const QString &text);
// Registers CheckListCell over the list `listOf` builds as the edit-time
// check of `mmc` (the list the loader and saver use).
bool RegisterListStore(int16_t mmc, std::function<EntryList(RangeContext &)> listOf);

// --- cell helpers

bool Blank(const QVariant &v);
// The id of the first applicable item row showing `text` (trimmed); nullopt
// when none does.
std::optional<int> ItemIdOf(RangeContext &ctx, const QString &text);
QString ItemText(RangeContext &ctx, int id);

// A text field: shown trimmed (or as stored), stored trimmed and cut to
// maxBytes (0: not cut); blank stores Null, or an empty text with emptyText.
Cell TextCell(int col, int pos, int maxBytes, bool showTrimmed = true, bool emptyText = false);
// A number shown as stored + shift; Null or 255 show `unsetText`; blank
// stores `blank`; a typed number whose stored form is negative keeps the
// stored value; one above 16 bits, or the unset mark 255, fails the save.
Cell NumberCell(int col, int pos, int shift = 0, const QString &unsetText = {}, const QVariant &blank = 255);
// An item code shown as the item text of code + offset; Null or 255 show the
// item text of `unsetId` (or nothing when unsetId < 0); blank stores `blank`
// (255 unless given); a text no item has keeps the stored value.
Cell ItemCell(int col, int pos, int offset, int unsetId, const QVariant &blank = 255);
// A port shown as its station number in `tenant` (-1: the sheet's tenant);
// -32768 none; blank stores -32768; a number no port has keeps the value.
Cell StationCell(int col, int pos, int tenant = -1);

} // namespace dravin::programs::list700
