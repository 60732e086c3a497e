// Small helpers the sheet window's source files share.
#pragma once

#include "sheet/sheetenv.h"

#include "platform/settings/numeric.h"

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <cstdint>

namespace dravin::sheet::util {

// The numeric value of a text as a 16-bit number (txtMmc, lblIndex1, ...).
inline int16_t numberOf(const QString &text)
{
    return static_cast<int16_t>(NumericValueRounded(text, -32768, 32767));
}

// A selector with no text or no chosen entry counts as showing nothing.
inline bool showsNothing(const SelectorModel &s) { return s.text().isEmpty() || s.listIndex() < 0; }

// The wait pointer while a handler runs; the normal pointer comes back on
// every path.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Sets a flag for the lifetime of the guard and puts its value back.
class FlagGuard {
public:
    FlagGuard(bool &flag, bool value) : flag_(flag), previous_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = previous_; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &flag_;
    bool previous_;
};

} // namespace dravin::sheet::util
