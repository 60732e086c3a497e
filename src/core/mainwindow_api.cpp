#include "core/mainwindow_api.h"

namespace dravin::app {

namespace {
MainWindowApi *g_mainWindow = nullptr;
}

MainWindowApi *mainWindow() { return g_mainWindow; }
void setMainWindow(MainWindowApi *api) { g_mainWindow = api; }

} // namespace dravin::app
