#include "sheetwindow/sheethooks.h"

#include "core/hooks.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/request.h"
#include "link/upload.h"

namespace dravin::sheet {

namespace {
SheetHooks g_hooks;
SheetHooks *g_current = &g_hooks;
} // namespace

SheetHooks &sheetHooks() { return *g_current; }

void RequestMmcData(int16_t msgId, uint8_t command, const QString &text)
{
    if (g_current->RequestMmcData)
        g_current->RequestMmcData(msgId, command, text);
    else
        link::RequestMmcData(msgId, command, text);
}

void UploadMmcData(int16_t msgId, uint8_t phase)
{
    if (g_current->UploadMmcData)
        g_current->UploadMmcData(msgId, phase);
    else
        link::UploadMmcData(msgId, phase);
}

void ResetCommState()
{
    if (g_current->ResetCommState)
        g_current->ResetCommState();
    else
        link::ResetCommState();
}

void EnableLockOutTimer(bool on)
{
    if (app::mainHooks().EnableLockOutTimer)
        app::mainHooks().EnableLockOutTimer(on);
}

void DisconnectFromSystem()
{
    if (app::mainHooks().DisconnectFromSystem)
        app::mainHooks().DisconnectFromSystem();
}

ScopedSheetHooks::ScopedSheetHooks() : previous_(g_current) { g_current = &current_; }

ScopedSheetHooks::~ScopedSheetHooks() { g_current = previous_; }

} // namespace dravin::sheet
