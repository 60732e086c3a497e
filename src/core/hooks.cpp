#include "core/hooks.h"

#include "core/state.h"

namespace dravin::app {

namespace {
MainHooks g_hooks;
MainHooks *g_current = &g_hooks;
} // namespace

MainHooks &mainHooks() { return *g_current; }

void OpenMmcSheet()
{
    if (mainHooks().OpenMmcSheet)
        mainHooks().OpenMmcSheet();
    else
        state().SelectedMmc.clear();
}

ScopedMainHooks::ScopedMainHooks() : previous_(g_current) { g_current = &current_; }

ScopedMainHooks::~ScopedMainHooks() { g_current = previous_; }

} // namespace dravin::app
