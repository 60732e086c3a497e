// Steps the extended after-edit rules share, and the rules of programs 315,
// 501 and 607.
#include "sheet/core/edit/cellselection.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/edithooks.h"
#include "sheet/core/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "sheet/core/edit/valuetests.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace dravin::sheet {

namespace ex {

bool EnterPCode(RuleCall &call, int typeCol)
{
    const QString t = call.text;
    QString code;
    if (t.size() == 2) {
        code = QStringLiteral("P0") + QString::number(edit::CellIntegerClamped(t.mid(1, 1), 0, 9));
    } else if (t.size() == 3) {
        code = t.toUpper();
    } else {
        QStringList entries;
        for (int i = 1; i <= 12; ++i)
            entries << (i < 10 ? QStringLiteral("P0%1").arg(i) : QStringLiteral("P%1").arg(i));
        code = OfferPickList(entries, call.ctx.window);
        if (code.isEmpty()) {
            call.refuse();
            return false;
        }
    }
    call.setCell(call.row, call.col, code);
    call.text = code;
    call.setCell(call.row, typeCol, call.item(6));
    return true;
}

void SetStationTypeText(RuleCall &call, int16_t listId, int typeCol, QString (*typeOfDevice)(RuleCall &, int),
                        QString (*prefixType)(RuleCall &, const QString &))
{
    ShowCellSelection(call.ctx, listId, call.text, call.row, call.col);
    // A refused station leaves the type as it is.
    if (!app::state().EditAccepted)
        return;
    const QString station = call.cell(call.row, call.col);
    if (station.isEmpty())
        return;
    if (prefixType) {
        const QString t = prefixType(call, station);
        if (!t.isEmpty()) {
            call.setCell(call.row, typeCol, t);
            return;
        }
    }
    app::State &s = app::state();
    if (!s.ProgramDb)
        return;
    const QString column = call.tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
    auto rs = s.ProgramDb->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE %1 = ?").arg(column), {station});
    if (rs->eof())
        return;   // a station no port holds: the type stays as it is
    const QVariant device = rs->value(1);
    call.setCell(call.row, typeCol, typeOfDevice(call, device.isNull() ? 255 : device.toInt()));
}

bool CheckNameUnique(RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    const QString name = call.cell(call.row, 1);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row || call.cell(r, 1) != name)
            continue;
        const QString number = QString::number(edit::CellNumber(call.cell(r, 0)));
        dialogs::MsgBox(app::GetLangText(2038) + app::GetLangText(2395) + number, dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, app::GetLangText(2024), {}, call.ctx.window);
        call.refuse();
        return false;
    }
    return true;
}

void MoveNameToFirstEmptyRow(RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < call.row; ++r) {
        if (!call.cell(r, 1).isEmpty())
            continue;
        call.setCell(r, 1, call.cell(call.row, 1));
        call.setCell(call.row, 1, QString());
        return;
    }
}

void Range(RuleCall &call, int16_t minimum, int32_t maximum)
{
    CheckRangeOfText(call.ctx, minimum, maximum, call.text, call.row, call.col);
}

} // namespace ex

namespace {

struct Bounds {
    int16_t lo;
    int32_t hi;
};

Bounds timerRange(int timer, int16_t kind)
{
    if (kind == 17 || kind == 18) {
        if (in(timer, {0, 2, 9, 10, 15, 18, 25, 26, 33, 46})) return {1, 25};
        if (in(timer, {1, 3, 4, 5, 7, 8, 13, 19, 21, 22, 23, 24, 27, 30, 34, 35, 36, 38, 39, 41, 43, 45, 50, 52, 53,
                       57}))
            return {1, 250};
        if (in(timer, {6, 49})) return {1, 99};
        if (timer == 29) return {1, 255};
        if (in(timer, {31, 32})) return {2, 250};
        if (timer == 37) return {10, 250};
        if (timer == 40) return {1, 8};
        if (timer == 42) return {0, 255};
        if (timer == 44) return {1, 15};
        if (timer == 48) return {1, 60};
        return {0, 250};
    }
    if (in(timer, {0, 1, 4, 6, 14, 15, 20, 22, 29, 30, 36, 49, 71})) return {1, 25};
    if (timer == 2) return {0, 25};
    if (in(timer, {5, 7, 8, 9, 11, 12, 13, 18, 23, 25, 26, 27, 28, 31, 33, 37, 38, 39, 42, 43, 46, 47, 48, 59, 61, 62,
                   76, 78}))
        return {1, 250};
    if (timer == 10) return kind == 38 ? Bounds{1, 99} : Bounds{0, 250};
    if (in(timer, {34, 35})) return {2, 250};
    if (timer == 40) return {1, 15};
    if (timer == 41) return {10, 250};
    if (timer == 44) return {1, 8};
    if (timer == 45) return {1, 10};
    if (timer == 51) return {1, 60};
    if (timer == 52) return {3, 99};
    if (in(timer, {53, 72})) return {1, 99};
    if (in(timer, {65, 66})) return {0, 99};
    if (timer == 67) return {5, 15};
    if (timer == 69) return {1, 255};
    if (timer == 70) return {2, 255};
    if (timer == 73) return kind > 16 ? Bounds{1, 255} : Bounds{0, 10};
    if (timer == 74) return kind > 16 ? Bounds{0, 255} : Bounds{1, 255};
    if (timer == 75) return {0, 10};
    return {0, 250};
}

QString type607(RuleCall &call, int device) { return call.item(device == 102 ? 2 : 1); }

QString prefix607(RuleCall &call, const QString &station)
{
    return station.startsWith(u'P') ? call.item(6) : QString();
}

} // namespace

void ExtendedRule315(RuleCall &call)
{
    const int neighbour = call.row == 1 ? 2 : call.row - 1;
    const QString station = call.cell(neighbour, 1);
    if (station.isEmpty()) {
        ShowCellSelection(call.ctx, 315, call.text, call.row, call.col);
        return;
    }
    SelectListByStationType(call.ctx, call.tenant, call.row, call.col, station, call.text);
}

void ExtendedRule501(RuleCall &call)
{
    const double timer = edit::CellNumber(call.cell(call.row, 0));
    // A timer number that is not whole takes the general range.
    const Bounds b = timer == std::floor(timer) && std::fabs(timer) < 1e9
                         ? timerRange(static_cast<int>(timer), app::state().SystemKind)
                         : Bounds{0, 250};
    ex::Range(call, b.lo, b.hi);
}

void ExtendedRule607(RuleCall &call)
{
    switch (call.col) {
    case 2: case 3: ex::Range(call, 1, 64); break;
    case 4: case 9: ex::Range(call, 0, 99); break;
    case 5: ex::Range(call, 0, 9); break;
    case 7:
        if (call.text.startsWith(u'p', Qt::CaseInsensitive))
            ex::EnterPCode(call, 6);
        else
            ex::SetStationTypeText(call, 607, 6, type607, prefix607);
        break;
    case 8: case 10: ex::Range(call, 0, 250); break;
    case 14: case 17:
        call.setCell(call.row, call.col + 1, QString());
        call.setCell(call.row, call.col + 2, QString());
        break;
    case 15: case 18: ex::Range(call, 0, 23); break;
    case 16: case 19: ex::Range(call, 0, 59); break;
    default: break;
    }
}

} // namespace dravin::sheet
