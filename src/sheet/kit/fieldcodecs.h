// The codecs the program declarations are made of.  Each factory returns a
// codec for one kind of field; a program with a field of its own kind adds a
// class derived from FieldCodec next to its declaration instead.
//
// Common rules: a blank cell stores the field's `blank` value (its unset
// value), and a text the codec cannot read keeps what the field holds, so a
// mistyped cell never stores a made-up or negative code.
#pragma once

#include "sheet/kit/program.h"

#include <QVariantList>

namespace dravin::sheet::kit {

// Item code: the item text of (code + offset).
struct ItemCodeRules {
    int offset = 0;
    QVariantList unset{255};        // stored values that mean "not set" (Null always does)
    // What an unset value shows: the item text of this code; none: the
    // program's default text of the column.
    std::optional<int> unsetShows{};
    QVariant blank = 255;           // stored for a blank cell
};
CodecRef ItemCode(const ItemCodeRules &rules);

// A number the table keeps 0-based and the sheet shows 1-based.
struct OneHigherRules {
    QVariantList unset{255};        // stored values that mean "not set"
    int max = 254;                  // highest stored value; above it reads as unset
    QString unsetText{};            // what an unset value shows
    QVariant blank = 255;           // stored for a blank cell
};
CodecRef OneHigher(const OneHigherRules &rules);

// A port field shown as the port's station number in the selected tenant;
// a blank cell stores -32768 (no port).  A number no port of the tenant
// carries stores -32768 with `unknownIsNone`, else keeps the stored port.
CodecRef Station(bool unknownIsNone);

// A destination of none (-32768, an empty cell; language text 10000 typed),
// the special destination (2000, language text 10001) or a port shown as
// its station number in the tenant; an unknown number stores none.
CodecRef PortDestination();

// Free text cut to `maxBytes` bytes in the language's code page; a blank
// cell stores the empty text.
CodecRef FreeText(int maxBytes);

} // namespace dravin::sheet::kit
