// Addresses kept as numeric fields side by side in one record (an IPv4
// address in four fields, a MAC address in six) and the texts the sheets
// show for them.
#pragma once

#include "platform/db/database.h"

#include <QString>

namespace dravin::sheet {

// "a.b.c.d" from the four fields from `first`; empty when any is Null.
QString IpFieldsToText(const db::Recordset &rs, int first);
// "00:1A:..." from the six fields from `first`; a Null field shows "FF".
QString MacFieldsToText(const db::Recordset &rs, int first);

// Writes the four fields from `first` of the record in edit or add mode: an
// empty text gives 0s; else part i of the text split at "." (its leading
// number).  A value the field refuses throws db::DbError; the fields before
// it are written.  Parts after the fourth are ignored; missing parts leave
// their fields.
void IpTextToFields(db::Recordset &rs, int first, const QString &text);
// Writes the six fields from `first`: a blank text gives 255s; else part i of
// the text split at ":" as two hexadecimal digits (a missing or other
// character counts 0).
void MacTextToFields(db::Recordset &rs, int first, const QString &text);

} // namespace dravin::sheet
