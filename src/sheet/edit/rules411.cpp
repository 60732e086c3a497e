// After-edit rule of program 411: the line kind chosen in column 2 decides
// the text of the line value in column 3.
#include "sheet/edit/rules.h"

#include "core/state.h"

namespace dravin::sheet {

// Kind of item 4 has no value; outside countries 0 and 1 kind 0 takes the
// first value of offset 10; kinds 2 and 3 take the first value of their
// offset (10 on countries 0 and 1, else 20); any other kind has no value.
void AfterEditRule411(RuleCall &call)
{
    if (call.col != 2)
        return;
    const int next = call.col + 1;
    const QString &t = call.text;
    if (t == call.item(4)) {
        call.setCell(call.row, next, QString());
        return;
    }
    const int16_t country = app::state().CountryCode;
    int n = 20;
    if (country != 0 && country != 1) {
        if (t == call.item(0)) {
            call.setCell(call.row, next, call.item(10));
            return;
        }
    } else {
        n = 10;
    }
    if (t == call.item(2) || t == call.item(3))
        call.setCell(call.row, next, call.item(static_cast<int16_t>(n)));
    else
        call.setCell(call.row, next, QString());
}

} // namespace dravin::sheet
