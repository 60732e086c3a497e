// The frame the range procedures of programs 400-437 share: the header fold
// of the small systems, hidden columns, and the per-port fill and save of
// declared cells over rows a sheet has already built (for the sheets whose
// rows do not come from the row builder alone, such as 416 and 437).
//
// Every cell is shown and stored by its field's codec, so these sheets keep
// the kit's rules: a blank cell stores the field's unset value, a text the
// codec cannot read keeps what the field holds, and a cell of an existing
// record that still shows what was loaded keeps the stored value.
#pragma once

#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/program.h"

#include "platform/db/database.h"

#include <optional>
#include <vector>

namespace dravin::programs::frame400 {

// System kinds 17 to 29, the small systems whose sheets fold their header.
bool SmallSystem(const sheet::kit::RangeContext &ctx);

// On the small systems: header row 0 hidden, and row 1 carries language
// texts 9222 and 8342 in columns 2 and 3.  Other kinds: nothing.
void FoldHeader(sheet::kit::RangeContext &ctx);

// Hides a column (width 0); its cells are filled and saved like the others.
void HideColumn(sheet::kit::RangeContext &ctx, int col);

// Shows a stored value in a cell by the codec (the kit's one cell show).
using sheet::kit::ShowCell;

// Writes field `pos` of the record being edited from the cell's trimmed text.
// With `compare`, a cell that still shows what `loaded` (the value the sheet
// was filled from) shows keeps the field as it is; a text the codec cannot
// read keeps it too.  A refused write throws.
void StoreCell(sheet::kit::RangeContext &ctx, db::Recordset &rs, bool compare, const QVariant &loaded, int pos, int row,
               int col, const sheet::kit::FieldCodec &codec);

// StoreCell for a record whose cells were filled from what it holds now: a
// cell of an `existing` record that still shows the field's value keeps it
// (the kit's one cell store).
using sheet::kit::StoreCell;

// A card of the card map.
struct Card {
    int cabinet = 0;
    int slot = 0;
    int cardId = 255;
};
// The cards of table 999 matching `where` (bound parameters none; the
// filter is a fixed text of the caller), in cabinet and slot order, or in
// table order without `slotOrder`.
std::vector<Card> CardsOf(sheet::kit::RangeContext &ctx, const QString &where, bool slotOrder = true);
// The name of a card id from card_define rows of the family `syskind`: the
// first row of the id (that applies to the site when `applicable`).
QString CardName(sheet::kit::RangeContext &ctx, int syskind, int cardId, bool applicable);

// The rows 416 and 437 add after the row builder's: the ports of the cards
// of the system kind's card set (their ranges in port_info), then the ports
// of lines 2 and 3 of table 411, each port that has a station number in the
// selected tenant as a row (port, station number).  A port reached from two
// sources stands twice.  Kinds 22-29 and 38 list no card ports.
struct CardLinePorts {
    bool cardsInSlotOrder = true;
    // A 411 line without a port: skipped, or listed as port 0.
    bool skipLineWithoutPort = true;
};
// Returns the rows added, in order, with their ports.
struct AddedPort {
    int row;
    int port;
};
std::vector<AddedPort> AddCardLinePorts(sheet::kit::RangeContext &ctx, const CardLinePorts &how);

// Fills the declared fields of every data row on the sheet (the record found
// by the port in column 0; a port without one shows each codec's unset text).
void FillRows(sheet::kit::RangeContext &ctx, const QString &table, const std::vector<sheet::kit::FieldDecl> &fields);

// Saves the declared fields of every data row on the sheet: the port's record
// is edited, or added when missing; records are never deleted.  A port that
// stands on two rows is written by each: a cell that still shows what was
// loaded changes nothing, so an edit on either row stands (on both, the
// later row's).
void SaveRows(sheet::kit::RangeContext &ctx, const QString &table, const std::vector<sheet::kit::FieldDecl> &fields);

// The verdict of the codec of the declared field shown in `col` of a data
// row (FillRows, SaveRows) on a typed text; nullopt for a column no field of
// the site shows.
std::optional<sheet::kit::StoreVerdict> CheckRowCell(sheet::kit::RangeContext &ctx, const QString &table,
                                                     const std::vector<sheet::kit::FieldDecl> &fields, int row,
                                                     int col, const QString &text);

} // namespace dravin::programs::frame400
