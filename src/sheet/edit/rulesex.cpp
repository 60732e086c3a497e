// Steps the extended after-edit rules share.
#include "sheet/edit/celledit.h"
#include "core/declaredcolumns.h"
#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"
#include "sheet/edit/rules.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "sheet/edit/valuetests.h"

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
    // A pick the user declined refuses the edit: the cell is back to what it
    // held and the type beside it stays as it was.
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
    auto rs = s.ProgramDb->openRecordset(
        app::DeclaredSelect(*s.ProgramDb, QStringLiteral("724")) + QStringLiteral(" WHERE %1 = ?").arg(column), {station});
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

int MoveNameToFirstEmptyRow(RuleCall &call)
{
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < call.row; ++r) {
        if (!call.cell(r, 1).isEmpty())
            continue;
        call.setCell(r, 1, call.cell(call.row, 1));
        call.setCell(call.row, 1, QString());
        return r;
    }
    return call.row;
}

void PlaceNameOfPackedList(RuleCall &call, void (*showNoEntry)(RuleCall &call, int row))
{
    const bool hadName = !app::state().CellOldValue.trimmed().isEmpty();
    const int at = MoveNameToFirstEmptyRow(call);
    if (at != call.row)
        showNoEntry(call, call.row);
    // The row the name stands in had none: the save writes its entry from
    // its cells, blank ones with their blank values.
    if (at != call.row || !hadName)
        ShowCellsAsStored(call.ctx, at, at);
}

void Range(RuleCall &call, int16_t minimum, int32_t maximum)
{
    CheckRangeOfText(call.ctx, minimum, maximum, call.text, call.row, call.col);
}

} // namespace ex

} // namespace dravin::sheet
