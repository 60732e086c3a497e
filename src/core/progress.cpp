#include "core/progress.h"

#include "core/mainwindow_api.h"
#include "core/state.h"

#include <QCoreApplication>

namespace dravin::app {

namespace {

DispMsgWindow *g_form = nullptr;

DispMsgWindows &windows()
{
    static DispMsgWindows w;
    return w;
}

} // namespace

bool DispMsgSuppressed(const State &s)
{
    return !s.VersionUpRunning && (s.TransferMode == 1 || s.TransferMode == 2);
}

QString DispMsgCaption(const QString &line)
{
    return line + QStringLiteral("  ");
}

void SetDispMsgWindows(DispMsgWindows w)
{
    windows() = std::move(w);
}

void EnableMainWindow(bool enabled)
{
    MainWindowApi *api = mainWindow();
    QWidget *main = api ? api->window() : nullptr;
    if (main && windows().enable)
        windows().enable(main, enabled);
}

void ShowDispMsg(const QString &line1, const QString &line2)
{
    State &s = state();
    if (DispMsgSuppressed(s))
        return;
    if (!g_form && windows().create)
        g_form = windows().create();
    EnableMainWindow(false);
    if (g_form)
        g_form->showLines(DispMsgCaption(line1), DispMsgCaption(line2), s.OnLine);
    QCoreApplication::processEvents();
}

void HideDispMsg()
{
    EnableMainWindow(true);
    if (DispMsgSuppressed(state()))
        return;
    DispMsgWindow *form = g_form;
    if (!form)
        return;
    g_form = nullptr;
    form->dismiss();
}

DispMsgWindow *DispMsgForm()
{
    return g_form;
}

void DispMsgWindowDestroyed(DispMsgWindow *window)
{
    if (g_form == window)
        g_form = nullptr;
}

} // namespace dravin::app
