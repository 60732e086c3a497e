// The second grid of the sheet: the ports of a card map slot with their
// devices (program 999), and the column of eight numbers of programs 807 and
// 8071.
#include "sheet/edit/celledit.h"

#include "sheet/edit/checks.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "sheet/edit/valuetests.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace dravin::sheet {

using grid::Editable;

namespace {

bool is807(const EditContext &ctx) { return ctx.mmc == 807 || ctx.mmc == 8071; }

// The card in the selected slot of the shown cabinet; 255 for none.
int slotCard(const EditContext &ctx)
{
    const int cabinet = edit::GroupIndex(ctx);
    const int slot = ctx.selectedSlot;
    if (cabinet > 2 || slot > 11)
        return 255;
    return app::state().SlotCardId[cabinet + 3 * slot];
}

// Whether the port row may take a device, by system kind and card; nullopt
// on system kinds whose editability stays as it is.
std::optional<bool> portEditable(int16_t k, int card, int row, int col)
{
    if (between(k, 1, 8) || between(k, 30, 37)) {
        if (in(card, {0, 23, 24, 29})) return true;
        if (card == 5) return row == 8 && col == 2;
        return false;
    }
    if (between(k, 9, 16)) {
        if (in(card, {0, 4, 5, 23, 29})) return true;
        if (in(card, {13, 15})) return row >= 3;
        if (card == 3) return row == 4 && col == 2;
        return false;
    }
    if (k == 17 || k == 18) return card == 1;
    if (k == 21) {
        if (in(card, {0, 32})) return true;
        if (card == 38) return row == 4;
        return false;
    }
    if (k == 38) {
        if (card == 23) return row != 4;
        if (card == 28) return row == 1 || row == 2;
        return false;
    }
    return std::nullopt;
}

QString deviceList()
{
    QString list = QStringLiteral("None");
    const app::State &s = app::state();
    if (!s.SheetInfoDb)
        return list;
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE kind = 1"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (edit::RowApplies(*rs))
            list += u'|' + rs->value(QStringLiteral("name")).toString();
    return list;
}

QString portList(int16_t k, int card, int row)
{
    const QString aaMoh = QStringLiteral("AA|MOH");
    const QString gozru = QStringLiteral("GOZRU|MOH");
    if (between(k, 1, 8) || between(k, 30, 37)) {
        if (in(card, {0, 23})) return deviceList();
        if (card == 5) return row == 8 ? aaMoh : QString();
        if (in(card, {24, 29, 52})) return gozru;
        return {};
    }
    if (between(k, 9, 16)) {
        if (in(card, {0, 4, 5})) return deviceList();
        if (in(card, {13, 15})) return row <= 2 ? QString() : deviceList();
        if (card == 3) return row == 4 ? aaMoh : QString();
        if (in(card, {23, 29})) return gozru;
        return {};
    }
    if (k == 17 || k == 18) return card == 1 ? deviceList() : QString();
    if (k == 21) {
        if (in(card, {0, 32})) return QStringLiteral("KRUJ|Quillo-400|GAVLOQ-24D");
        if (card == 38) return row == 4 ? aaMoh : QString();
        return {};
    }
    if (k == 38) {
        if (card == 23) return row == 4 ? QString() : deviceList();
        if (card == 28) return row <= 2 ? QStringLiteral("None|ZYQ") : QString();
        return {};
    }
    return {};
}

} // namespace

void TollClickEntry(EditContext &ctx)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll || toll->row() < 0 || toll->col() < 0)
        return;
    app::state().CellOldValue = toll->textMatrix(toll->row(), toll->col()).trimmed();
    if (is807(ctx)) {
        const bool data = toll->row() >= toll->fixedRows() && toll->row() <= toll->rows() - 1 && toll->col() == 1;
        toll->setEditable(data ? Editable::KeyboardMouse : Editable::None);
        return;
    }
    if (ctx.mmc != 999)
        return;
    try {
        if (const auto e = portEditable(app::state().SystemKind, slotCard(ctx), toll->row(), toll->col()))
            toll->setEditable(*e ? Editable::KeyboardMouse : Editable::None);
    } catch (const std::exception &) {
        toll->setEditable(Editable::None);
    }
}

void TollKeyDownEntry(EditContext &ctx)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll || !is807(ctx) || toll->row() < 0 || toll->col() < 0)
        return;
    app::state().CellOldValue = toll->textMatrix(toll->row(), toll->col()).trimmed();
}

void TollBeforeCellEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll)
        return;
    toll->setComboList(QString());
    if (ctx.mmc != 999 || col != 2)
        return;
    try {
        toll->setComboList(portList(app::state().SystemKind, slotCard(ctx), toll->row()));
    } catch (const std::exception &) {
        toll->setComboList(QString());
    }
    (void)row;
}

void TollCellEditKeyPress(EditContext &ctx, int row, int col, int &keyAscii)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    (void)col;
    if (is807(ctx)) {
        if (keyAscii == 13 || keyAscii == 8)
            return;
        const int length = toll ? static_cast<int>(toll->editText().size()) : 0;
        if (keyAscii < '0' || keyAscii > '9' || length >= (row == 2 ? 3 : 2))
            keyAscii = 0;
        return;
    }
    if (ctx.mmc == 999 && keyAscii == 13)
        return;
    keyAscii = 0;
}

bool TollAfterEdit(EditContext &ctx, int row, int col)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    app::State &s = app::state();
    if (!toll || row < 0 || col < 0 || row >= toll->rows() || col >= toll->cols())
        return true;
    const QString text = toll->textMatrix(row, col).trimmed();
    if (text == s.CellOldValue)
        return true;
    s.EditAccepted = true;
    try {
        if (is807(ctx)) {
            const int highest = row == 2 ? 16 : 8;
            if (text.isEmpty()) {
                toll->setTextMatrix(row, col, s.CellOldValue);
            } else {
                const std::optional<int32_t> v = edit::CellInteger(text);
                if (!v || *v < 1 || *v > highest) {
                    dialogs::MsgBox(RangeMessage(1, highest), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                                    app::GetLangText(2028), {}, ctx.window);
                    toll->setTextMatrix(row, col, s.CellOldValue);
                    s.EditAccepted = false;
                }
            }
        } else if (ctx.mmc == 999 && col == 2) {
            const int port = static_cast<int>(edit::CellNumber(toll->textMatrix(row, 0)));
            if (port >= 0 && port < static_cast<int>(s.PortCardKind.size())) {
                if (text.isEmpty() || text == QLatin1String("None")) {
                    s.PortCardKind[port] = 255;
                } else if (s.SheetInfoDb) {
                    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE name = ?"),
                                                           {text});
                    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                        if (edit::RowApplies(*rs))
                            s.PortCardKind[port] = static_cast<uint8_t>(rs->value(0).toInt());
                }
            }
        }
    } catch (const std::exception &e) {
        dialogs::MsgBox(QString::fromStdString(e.what()), dialogs::Icon::Critical, dialogs::Buttons::Ok, {}, {},
                        ctx.window);
        toll->setTextMatrix(row, col, s.CellOldValue);
        s.EditAccepted = false;
    }
    // The second grid's sheet counts as modified after any change, refused
    // ones included.
    s.SheetDirty = true;
    return s.EditAccepted;
}

} // namespace dravin::sheet
