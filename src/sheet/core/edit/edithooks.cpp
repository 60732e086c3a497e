#include "sheet/core/edit/edithooks.h"

#include "sheet/core/edit/frmCellSelection.h"
#include "sheet/core/edit/frmDuplicate.h"

#include "app/core/state.h"

namespace dravin::sheet {

namespace {
EditHooks g_real;
EditHooks *g_current = &g_real;
} // namespace

EditHooks &editHooks() { return *g_current; }

ScopedEditHooks::ScopedEditHooks() : previous_(g_current) { g_current = &current_; }

ScopedEditHooks::~ScopedEditHooks() { g_current = previous_; }

QString OfferPickList(const QStringList &entries, QWidget *parent)
{
    app::state().PickedValue.clear();
    const EditHooks &h = editHooks();
    const QString picked = h.pickList ? h.pickList(entries, parent) : ShowPickListWindow(entries, parent);
    app::state().PickedValue = picked;
    return picked;
}

DuplicateChoice OfferDuplicates(DuplicateList &list, const PortMap &map, QWidget *parent)
{
    const EditHooks &h = editHooks();
    return h.duplicates ? h.duplicates(list, map, parent) : ShowDuplicateWindow(list, map, parent);
}

} // namespace dravin::sheet
