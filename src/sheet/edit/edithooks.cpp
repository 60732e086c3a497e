#include "sheet/edit/edithooks.h"

#include "core/state.h"

namespace dravin::sheet {

namespace {
EditHooks g_real;
EditHooks *g_current = &g_real;
} // namespace

EditHooks &editHooks() { return *g_current; }

EditHooks &editWindows() { return g_real; }

ScopedEditHooks::ScopedEditHooks() : previous_(g_current) { g_current = &current_; }

ScopedEditHooks::~ScopedEditHooks() { g_current = previous_; }

QString OfferPickList(const QStringList &entries, QWidget *parent)
{
    app::state().PickedValue.clear();
    const EditHooks &h = editHooks();
    const auto &show = h.pickList ? h.pickList : g_real.pickList;
    const QString picked = show ? show(entries, parent) : QString();
    app::state().PickedValue = picked;
    return picked;
}

DuplicateChoice OfferDuplicates(DuplicateList &list, const PortMap &map, QWidget *parent)
{
    const EditHooks &h = editHooks();
    const auto &show = h.duplicates ? h.duplicates : g_real.duplicates;
    return show ? show(list, map, parent) : DuplicateChoice::Cancel;
}

} // namespace dravin::sheet
