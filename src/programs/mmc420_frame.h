// Small pieces the sheets of programs 420-437 share: cell texts and numbers,
// item codecs, the port pairs of device kinds 24 and 32 and the two four-bit
// codes of one byte.  The header fold, the show and store of a cell and the
// cards of the card map come from the frame of the range (mmc400_frame.h).
#pragma once

#include "programs/mmc400_frame.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/program.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dravin::programs::r420 {

using sheet::kit::CodecRef;
using sheet::kit::RangeContext;

// The trimmed text of a cell.
QString CellText(const grid::SheetGrid &g, int row, int col);

// Whether a stored value is Null or one of the unset values.
bool IsUnset(const QVariant &v, const QVariantList &unset);

// The leading number of a text, or nullopt when the text does not start
// with a number or its value lies outside lo..hi: such a text is not stored.
std::optional<int> ReadNumber(const QString &text, int lo, int hi);

// The item text of a code; empty when the program has no applicable text.
QString ItemText(RangeContext &ctx, int code);
// The id of the first applicable item row carrying the (trimmed) text;
// nullopt when no item carries it.
std::optional<int> ItemId(RangeContext &ctx, const QString &text);

// A number field: shown as its value plus `shift`; an unset value shows
// `unsetText` (or, with `unsetShowsDefault`, the column's default text); a
// blank cell stores `blank`; a text that is no number of the field's range
// keeps the stored value.
struct NumberRules {
    QVariantList unset{255};
    QString unsetText{};
    bool unsetShowsDefault = false;
    QVariant blank = 255;
    // A blank cell stores the number of the column's default text (the
    // value it shows for an unset field); `blank` when there is none.
    bool blankStoresDefault = false;
    int lo = 0;
    int hi = 254;
    int shift = 0;
};
CodecRef Number(NumberRules rules);

// A text field kept as typed, cut to `maxBytes` bytes (negative: not cut,
// so a text longer than the field fails the save); a blank cell stores the
// empty text.  Null shows blank, and so does "255" with `text255IsUnset`.
CodecRef PlainText(int maxBytes, bool text255IsUnset = false);

// An item code whose unset value shows the item text of `unsetCode`; that
// text, like a blank cell, stores the unset value 255.  A text no item
// carries keeps the stored code.
CodecRef ChoiceUnsetAs(int unsetCode);

// An item code without offset whose unset value (Null, 255) shows code 0's
// text; a blank cell stores 255, a text no item carries keeps the stored code.
const CodecRef &ItemChoice();

// The ports of the given device kinds in table 724, ascending, paired by
// position (first and second, third and fourth ...).  The second port of a
// lone last port is -1.
struct PortPair {
    int16_t first = 0;
    int16_t second = -1;
    uint8_t secondDevice = 255;
};
std::vector<PortPair> PortPairs(RangeContext &ctx, const std::vector<int> &devices);

// The port's station number in the selected tenant (trimmed; empty when the
// map has none).
QString StationOf(RangeContext &ctx, int port);

// Two four-bit codes in one byte, each shown in its own column.
struct Nibbles {
    int field;
    int lowCol;
    int highCol;
    int lowOffset;
    int highOffset;
    bool named;              // "UNKNOWN" and "EXTEN" read as codes 0 and 6
    bool blankLowIsUnset;    // a blank low column stores 255
};

// The column's default text (option not used).
QString ColumnDefault(RangeContext &ctx, int col);
// What a cell shows for its column's default: the default text, blank for
// the text "255" (the layout's mark of no default).
QString ShownDefault(RangeContext &ctx, int col);

// Shows what each value cell of a row without a record shows: its column's
// default (ShownDefault).
void ShowDefaults(RangeContext &ctx, int row);

// Hides a column of the grid (one outside the grid is left alone).
void HideColumn(grid::SheetGrid &g, int col);

// Shows the two halves; Null or 255 shows both columns' defaults (ShownDefault).
void ShowNibbles(RangeContext &ctx, int row, const Nibbles &n, const QVariant &v);
// Whether both cells still show what `shown` shows.
bool NibblesShowAs(RangeContext &ctx, int row, const Nibbles &n, const QVariant &shown);
// Writes the byte from its two cells over the byte the row shows (`shown`,
// else the record's own): a half whose cell still shows what that byte's
// half shows keeps it; else a blank half (or "UNKNOWN") is 0, "EXTEN" 6
// where the names are read, and a text no item of the half carries keeps
// the half.
void StoreNibbles(RangeContext &ctx, db::Recordset &rs, int row, const Nibbles &n,
                  const std::optional<QVariant> &shown = std::nullopt);
// The byte StoreNibbles writes over `shown`, for a record the row does not
// show (the cells go on showing the record they show).
QVariant NibblesOfRow(RangeContext &ctx, int row, const Nibbles &n, const QVariant &shown);
// The byte the save writes into a record it adds from the column defaults.
QVariant AddedNibbles(RangeContext &ctx, const Nibbles &n);
// A row of a port without a record: its column defaults (ShowDefaults),
// the two halves as the byte the save writes from those defaults into the
// record it adds ("UNKNOWN" shows the item text of code 0).
void ShowDefaultsOfAdded(RangeContext &ctx, int row, const Nibbles &n);

// A settings column of a sheet of one row per port: field `field` shown in
// column `col` by `codec`, on files of version `minVersion` on.
struct SettingColumn {
    int field;
    int col;
    CodecRef codec;
    int minVersion = 0;
};
// Whether the site's file keeps the column's field.
bool ColumnUsed(RangeContext &ctx, const SettingColumn &c);
// Shows the record `rs` is on in a row: each used column whose field the
// record has, and the two columns of the packed byte.
void ShowSettings(RangeContext &ctx, int row, const std::vector<SettingColumn> &columns, const Nibbles &n,
                  db::Recordset &rs);
// The verdict on a text typed into a data row of such a sheet: a used
// settings column by its field's codec, the two columns of the packed byte
// by their halves' items; nullopt for another cell.
std::optional<sheet::kit::StoreVerdict> CheckSettingText(RangeContext &ctx, const QString &table,
                                                         const std::vector<SettingColumn> &columns, const Nibbles &n,
                                                         int row, int col, const QString &text);

// Sheets of one row per card of the card map: cabinet, slot and card name in
// columns 0 to 2 (the name empty without a card family).
void ListCards(RangeContext &ctx, const std::vector<frame400::Card> &cards, bool applicableNames);
// One coded value per listed card in column 3, from field 2 of `table` keyed
// by cabinet and slot; saved in place, a new record starting with field 2 at
// `newValue`; records of cards the sheet does not list stay.
void ShowCardValues(RangeContext &ctx, const std::vector<frame400::Card> &cards, const QString &table,
                    const sheet::kit::FieldCodec &codec);
void SaveCardValues(RangeContext &ctx, const QString &table, const sheet::kit::FieldCodec &codec,
                    const QVariant &newValue);

// The sheet of one coded value per card that `filter` selects from the card
// map (no card for an empty filter): ListCards without applicable names, then
// ShowCardValues.
void LoadCardValues(RangeContext &ctx, const QString &filter, const QString &table,
                    const sheet::kit::FieldCodec &codec);

// The verdict on a text typed into a column of the packed byte (nullopt for
// another column): a text no item of the half carries is refused; an item
// text shows as the text of the half it stores.
std::optional<sheet::kit::StoreVerdict> CheckNibbleText(RangeContext &ctx, const Nibbles &n, int col,
                                                        const QString &text);

// The verdict of `codec` on a text typed into the value column (3) of a
// card row of ShowCardValues and SaveCardValues; nullopt for another cell.
std::optional<sheet::kit::StoreVerdict> CheckCardValue(RangeContext &ctx, const QString &table,
                                                       const sheet::kit::FieldCodec &codec, int row, int col,
                                                       const QString &text);

// Whether the cell still shows what the codec shows for `stored`.
bool ShowsAs(RangeContext &ctx, int row, int col, const sheet::kit::FieldCodec &codec, const QVariant &stored);

} // namespace dravin::programs::r420
