// Services of later subsystems that the main window and the program tree
// call: the sheet opener, the memory and trace dump window, the Link menu's
// commands, the link's log-out and timers, and the reports.  Each subsystem
// installs its function when it starts; until then a call does only the
// minimum stated below, so the main window runs (and is tested) without them.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace dravin::app {

struct MainHooks {
    // Opens the sheet of MmcList entry SelectedMmc and empties SelectedMmc.
    std::function<void()> OpenMmcSheet;
    // Shows the memory and trace dump window (modeless).
    std::function<void()> ShowTraceWindow;
    // A Link menu command (0 on line, 1 off line, 2 download, 3 upload,
    // 5 link settings, 7 modem test), after the menu has set TransferMode 0
    // and closed the child windows.
    std::function<void(int index)> LinkCommand;
    // Logs out and releases the link (the main window closing on line).
    std::function<void()> DisconnectFromSystem;
    // Closes the socket or the serial port (the main window unloading).
    std::function<void()> CloseLink;
    // Switches the idle lock-out timers.
    std::function<void(bool enabled)> EnableLockOutTimer;
    // Composes a report of a program and shows its preview (Report menu).
    std::function<void(int16_t program, uint8_t group, uint8_t report)> ShowReport;
    // The windows of File Print (the text dump of the database), Option
    // File Import, Option Database Conversion and Help Database Conversion
    // Informations (the version-up log viewer), each shown modal over
    // `parent`.  Until one is installed its command says that it is not
    // available yet (core/unbuilt.h).
    std::function<void(QWidget *parent)> ShowTextDump;
    std::function<void(QWidget *parent)> ShowFileImport;
    std::function<void(QWidget *parent)> ShowDbConversion;
    std::function<void(QWidget *parent)> ShowConversionLog;
};

// The hooks in force.
MainHooks &mainHooks();

// The sheet opener; without one installed it only empties SelectedMmc.
void OpenMmcSheet();

// Replaces the hooks in force with empty ones for the lifetime of the guard
// (tests).
class ScopedMainHooks {
public:
    ScopedMainHooks();
    ~ScopedMainHooks();
    MainHooks &operator*() { return current_; }
    MainHooks *operator->() { return &current_; }

private:
    MainHooks current_;
    MainHooks *previous_;
};

} // namespace dravin::app
