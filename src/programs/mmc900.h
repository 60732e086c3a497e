// The catch-all range: every program number no other range takes.  The
// loader fills the sheets of programs 902 (one record of numeric settings,
// a field a row), 990 (a read-only page of data in rows of 16 bytes), 997
// (the restart and software exception logs) and 999 (the card map with the
// ports of the selected slot); the saver writes 902, the clear marks of
// 997 and the card map.  Other numbers show their layout and save nothing.
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void SetDataOfMmc_900(sheet::kit::RangeContext &ctx);
void SaveDataOfMmc_900(sheet::kit::RangeContext &ctx);

// The labels of the first eight slot rows of the card map sheet.
extern const char *const kCardMapSlotLabels[8];

// The texts of one 997 entry as the sheet shows them.
QString EventDateText(const QVariant &year, const QVariant &month, const QVariant &day);
QString EventTimeText(const QVariant &hour, const QVariant &minute, const QVariant &second);
// Eight data bytes as 32 characters: "0" and the hexadecimal digit of each
// half of a byte; a Null byte reads "0000".
QString EventDataText(const QVariantList &bytes);

} // namespace dravin::programs
