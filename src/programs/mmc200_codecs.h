// Field codecs of the 200 range that the shared set does not have, and the
// header change of the small systems that several of its sheets make.
#pragma once

#include "sheet/kit/fieldcodecs.h"

namespace dravin::programs {

// A port shown as its station number in tenant 1, or in tenant 2 when it has
// none there; a typed number is looked up the same way.  A blank cell stores
// -32768; a number no port carries keeps the stored port, and so does a
// number whose port would show as a number naming another port.
sheet::kit::CodecRef AnyTenantStation();

// An item code whose unset value (255 or Null) shows a language text instead
// of an item text; a blank cell stores 0, an unknown text keeps the value.
sheet::kit::CodecRef ItemCodeUnsetText(int16_t langId);

// Free text cut to `maxBytes` bytes; shown untrimmed, stored trimmed; a blank
// cell stores Null.
sheet::kit::CodecRef TextOrNull(int maxBytes);

// The texts of `inner`, shown trimmed; stored as `inner` stores them.
sheet::kit::CodecRef ShownTrimmed(const sheet::kit::CodecRef &inner);

// A pass code: a stored one always shows "****" and is never read into the
// sheet.  "****" keeps the stored code; a blank cell stores the default
// tenant code, which the setting OPTION\TENANT_PASS_CODE_DEFAULT may change;
// any other text of at most four characters is stored; a longer one fails
// the save (the message does not repeat the code).
sheet::kit::CodecRef PassCode();

// A destination of none (-32768 or Null, language text 10000), the special
// destination (2000, language text 10001) or a port shown as its station
// number in the tenant; a number no port carries keeps the stored value.
sheet::kit::CodecRef NamedDestination();

// On system kinds 17 to 29: fixed row 0 hidden, and row 1 titled with
// language texts 9222 and 8342 in columns `firstCol` and `firstCol` + 1.
void SmallSystemHeaders(sheet::kit::RangeContext &ctx, int firstCol);

} // namespace dravin::programs
