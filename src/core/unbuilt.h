// Commands that are present in the menus and toolbars before their work is
// built.  Such a command is a hook left empty: until its subsystem installs
// the hook, the command says that it is not available yet instead of doing
// nothing.  Installing the hook (MainHooks, SheetHooks) replaces the message;
// the call site does not change.
#pragma once

#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace dravin::app {

// The text of the message: the command's name (menu ampersands dropped) and
// the sentence that it is not available yet.
QString NotAvailableText(const QString &command);

// Shows that `command` is not available yet, over `parent`.
void SayNotAvailable(const QString &command, QWidget *parent = nullptr);

// Runs `hook` with `args` when it is installed; otherwise says that
// `command` is not available yet.  Returns whether the hook ran.
template <class Hook, class... Args>
bool RunOrSayNotAvailable(const Hook &hook, const QString &command, QWidget *parent, Args &&...args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
        return true;
    }
    SayNotAvailable(command, parent);
    return false;
}

} // namespace dravin::app
