// The device column of the port and device map (table 724) does not travel
// in the exchange's message: after a download it is completed from the card
// map's port table (9991), else from the port range of the port layout that
// holds the port, else 255 (no device).
#pragma once

#include "platform/db/database.h"

namespace dravin::transfer {

// Sets `device` of every row of table 724 of `programDb`.  Runs inside the
// caller's transaction.
void CompletePortMapDevices(db::Database &programDb);

} // namespace dravin::transfer
