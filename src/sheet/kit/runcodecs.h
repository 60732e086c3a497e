// Codecs over a run of consecutive fields: one cell shows, and stores back
// into, several fields of a record (an address over four or six bytes, a
// 16- or 32-bit number over byte fields, a run of character codes), and the
// few one-field texts that read like them (bit strings, number lists as a
// mask, version texts).
//
// The kit's rules hold for each: a blank cell stores the run's `blank`
// values (never a negative code), a text the codec cannot read or whose
// value is out of range keeps what the fields hold (nullopt), and the shape
// code keeps the stored values of a cell that still shows what was loaded.
#pragma once

#include "sheet/kit/program.h"

#include <QVariantList>

namespace dravin::sheet::kit {

class RunCodec {
public:
    virtual ~RunCodec() = default;
    // The number of consecutive fields the cell stands for.
    virtual int width() const = 0;
    // The cell text of the stored values (width() of them; Null for a field
    // or record that is missing).  Never throws.
    virtual QString show(const CellRef &cell, const QVariantList &stored) const = 0;
    // The values to store for the trimmed cell text (width() of them);
    // nullopt keeps what the fields hold.
    virtual std::optional<QVariantList> store(const CellRef &cell, const QString &text) const = 0;
    // Whether the run can be kept in fields of this type.
    virtual bool fits(db::FieldType type) const = 0;
    // Why a non-blank text store() cannot keep is refused when typed (the
    // message of the refusal); by default the text has the wrong form.
    virtual StoreRefusal refusal(const CellRef &, const QString &) const { return {}; }
};
using RunCodecRef = std::shared_ptr<const RunCodec>;

// "a.b.c.d" over four byte fields.  Shows "" when any field is Null; stores
// only four dotted parts of 0-255.  Blank stores `blank` in every field.
RunCodecRef DottedAddress(const QVariant &blank = 0);

// Twelve hexadecimal digits over six byte fields (a Null field shows "FF");
// stores twelve hex digits or the colon form "00:1A:2B:3C:4D:5E".  Blank
// stores `blank` in every field.
RunCodecRef HardwareAddress(const QVariant &blank = 255);

// A text of `n` fields, one character code each in the language's code page,
// padded with code 32.  Shows the codes up to the first 0 or Null, trailing
// blanks dropped.  A text longer than the run is cut at a character.
RunCodecRef CharacterRun(int n);

// An unsigned number over two (16-bit) or four (32-bit) byte fields, the
// most significant first.  Shows "" when any field is Null or every field
// holds `unset`; stores a whole number that fits.  Blank stores `unset`.
RunCodecRef UnsignedBytes(int fields, const QVariant &unset = 255);

// Eight "0"/"1" characters per byte field, `fields` fields.  Bit 7 of the
// first field comes first; with `lowBitFirst`, bit 0 of the first field.
// Shows "" for a Null field.  Blank stores `blank`.
RunCodecRef BitString(int fields = 1, bool lowBitFirst = false, const QVariant &blank = 0);

// A list of numbers ("1,3,8", blanks or commas between) as the bits of
// `fields` byte fields: number `first` is bit 0 of the first field.  Shows
// the numbers in ascending order joined by ","; a Null field shows "".
// Blank stores 0 in every field.
RunCodecRef NumberListMask(int fields = 1, int first = 1);

// Version texts.
// One byte, a digit in each half: 0x23 shows "V2.3"; 255 or Null shows "".
// Stores "V" h "." l with h and l 0-15.  Blank stores 255.
RunCodecRef VersionNibbles();
// Two byte fields, major and minor: 1 and 5 show "V1.05"; either 255 or Null
// shows "".  Stores "V" major "." minor with both 0-254.  Blank stores 255s.
RunCodecRef VersionPair();
// One 16-bit field holding hexadecimal digits by the exchange's sign rule:
// 0x0123 shows "V1.23", 5 shows "V0.05"; -32768 or Null shows "".  Stores
// "V" with hexadecimal digits and one dot before the last two.  Blank stores
// -32768.
RunCodecRef VersionHexWord();

// The text a run shows, or "" when its codec throws.  Never throws.
QString ShownRun(const CellRef &cell, const RunCodec &codec, const QVariantList &stored);

// The values to write for the cell (row, col) over the run; nullopt keeps the
// fields.  `loaded` (null for a new record): a cell still showing it keeps it.
std::optional<QVariantList> RunValues(RangeContext &ctx, int row, int col, const RunCodec &codec,
                                      const QVariantList *loaded);

} // namespace dravin::sheet::kit
