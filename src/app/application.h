// The process entry: single instance, settings, start window, main window.
#pragma once

#include <QStringList>

namespace dravin::app {

// Runs the tool; returns the process exit code.  `arguments` is the command
// line, program name first.
int Main(const QStringList &arguments);

} // namespace dravin::app
