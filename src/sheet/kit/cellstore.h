// What a cell can store, asked when an edit is committed: after the key
// filter and the cell's own rules, the text goes through the store side of
// the codec that saves the cell.  A text the codec cannot keep (unreadable,
// out of the field's range, naming no item or station the field can hold)
// is refused at once, so Save never meets a cell it would drop or change.
//
// A declared program's cells are checked by the codecs of its declaration;
// an irregular sheet registers its own parse of its editable cells here
// (RegisterCellStore), next to its loader and saver.
#pragma once

#include "sheet/kit/program.h"
#include "sheet/kit/runcodecs.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace dravin::sheet::kit {

// The outcome for one text: refused (and why), or kept, with the text the
// cell shows for what would be stored (a text cut to fit shows its cut).
struct StoreVerdict {
    std::optional<StoreRefusal> refused;
    QString shown;

    static StoreVerdict kept(QString shown) { return {std::nullopt, std::move(shown)}; }
    static StoreVerdict refuse(StoreRefusal why) { return {why, QString()}; }
};

// The verdict of `codec` on a cell text.  A blank text is always kept (it
// stores the field's blank value).  `field` (may be null) is the field's
// declaration in the program table: a value it cannot hold is refused with
// the field's range.
StoreVerdict CheckCodecText(const CellRef &cell, const FieldCodec &codec, const QString &text,
                            const db::FieldDef *field = nullptr);
// The same for a codec over a run of fields (`fields` null or one per field).
StoreVerdict CheckRunText(const CellRef &cell, const RunCodec &codec, const QString &text,
                          const std::vector<db::FieldDef> *fields = nullptr);

// The verdict on a blank text of an irregular cell, as CheckCodecText gives
// it for a codec: `store` is what the save writes for a (trimmed) text, a
// record or a run of fields (nullopt: the cell keeps what it holds, or the
// save would fail), `show` the text the cell shows for that.  The cleared
// cell shows the text of what its blank stores, when that text stores what
// shows it again; else it stays blank.
StoreVerdict CheckBlankText(const QString &text, const std::function<std::optional<QVariantList>(const QString &)> &store,
                            const std::function<QString(const QVariantList &)> &show);

// The declaration of field `name` of a table of the program database; nullopt
// when the table or field is not there.
std::optional<db::FieldDef> ProgramFieldDef(RangeContext &ctx, const QString &table, const QString &name);
// CheckCodecText with the field found by its table and name.
StoreVerdict CheckFieldText(RangeContext &ctx, int col, const FieldCodec &codec, const QString &text,
                            const QString &table, const QString &name);

// The verdict of `codec` (or, when it is null, of `run`) on a text stored
// into field `pos` (and the fields after it, for a run) of `table`.
StoreVerdict CheckTextAt(RangeContext &ctx, int col, const QString &table, int pos, const FieldCodec *codec,
                         const RunCodec *run, const QString &text);

// An irregular sheet's parse of its editable cells: the verdict on `text` in
// (row, col), or nullopt for a cell it does not store by a codec (left to the
// cell's rules alone).
using CellStoreCheck = std::function<std::optional<StoreVerdict>(RangeContext &ctx, int row, int col, const QString &text)>;
// Registers the parse of `mmc` (call it from a static initialiser of the
// range file); returns true so it can initialise a constant.
bool RegisterCellStore(int16_t mmc, CellStoreCheck check);
// Whether `mmc` has a registered parse.
bool HasCellStore(int16_t mmc);
// The programs with a registered parse.
std::vector<int16_t> CellStorePrograms();

// `text` without the blanks (spaces, tabs, line ends) after its last
// character: a save stores a cell's text trimmed, so they show nothing.
QString WithoutTrailingBlanks(const QString &text);
// Whether a field that shows `shown` for the typed text `t` keeps only a
// beginning of it, cut where the field is full just after blanks that show
// nothing at the end of a text (the stored value then holds them, and the
// shown text stores them no more): `storesAsTyped` tells whether a beginning
// of `t` stores what `t` stores.
bool KeepsBeginningShownAs(const QString &t, const QString &shown,
                           const std::function<bool(const QString &beginning)> &storesAsTyped);

// The verdict on `text` in (row, col) of the sheet of ctx.mmc(): its
// registered parse, else the codec its declaration gives the column; nullopt
// when neither covers the cell.
std::optional<StoreVerdict> CheckCellText(RangeContext &ctx, int row, int col, const QString &text);

} // namespace dravin::sheet::kit
