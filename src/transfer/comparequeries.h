// Comparing one program table between the user's site file and the work
// database after an upload: which table a message carries, whether the file
// holds records of it, the ordered query of the table, and the comparison of
// the two results record by record and field by field.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::transfer {

// The table that message `msgId` carries: the mmc_no of its first db_info
// row that applies to the site; 0 when none applies or the layout database
// cannot be read.
int16_t GetMmcNoOfMsgId(int16_t msgId);

// True when the site file holds at least one record of the message's table.
// False without opening anything when the message has no table.  A table
// missing from the file throws db::DbError.
bool HasMmcData(db::Database &uploadDb, int16_t msgId);

// The ordered query of table `tableNo`: every column, ordered by the first
// fields_cnt columns of the table in `programDb` (at most 17).  Empty when
// no db_info row of the table applies, the table is missing, or fields_cnt
// is empty or larger than the table.
QString MakeSQL(db::Database &programDb, int16_t tableNo);

// Runs `sql` on both databases and compares the results by position.  A
// Null equals a Null or an empty text; other values are compared as texts
// without regard to letter case.  Any error gives false.  `progress` gets
// the share of the records compared (0-100) after each record.
bool CompareMmcTable(db::Database &fileDb, db::Database &workDb, const QString &sql,
                     const std::function<void(double)> &progress = {});

} // namespace dravin::transfer
