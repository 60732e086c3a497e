// After-edit rules of the sheets of programs 100-199.
#pragma once

#include "sheet/core/edit/rules.h"

#include <optional>
#include <utility>

namespace dravin::sheet {

// 101: a pass code shorter than four characters is not kept.
void AfterEditRule101(RuleCall &call);
// 112: an alarm's minute needs its hour first.
void SecondStage112(RuleCall &call);
// 115, 1151: the message text follows the message number; the three cells
// of a time-or-date value check each other.
void SecondStage115(RuleCall &call);

// The port's own messages of program 1151 on a system kind: the first own
// message number and what is taken from a number to give the table position
// of its text (five numbers from the first); nullopt where there are none.
std::optional<std::pair<int, int>> OwnMessages1151(int16_t kind);

} // namespace dravin::sheet
