// The windows the cell rules show while an edit is checked: the pick list of
// valid values and the duplicate-number window.  The rules reach them through
// these hooks, which show the real windows unless a test scripted them.  The
// real windows are put in by the sheet window library (InstallEditWindows);
// without them no entry is picked and a duplicate cancels the edit.
#pragma once

#include "sheet/edit/duplicates.h"

#include <QStringList>
#include <functional>

class QWidget;

namespace dravin::sheet {

struct EditHooks {
    // Offers the entries (sorted) and returns the chosen one, "" for none.
    std::function<QString(const QStringList &entries, QWidget *parent)> pickList;
    // Shows the conflicting ports and returns OverWrite or Cancel.
    std::function<DuplicateChoice(DuplicateList &list, const PortMap &map, QWidget *parent)> duplicates;
};

// The hooks in force (the real windows unless replaced).
EditHooks &editHooks();
// The real windows.
EditHooks &editWindows();

// Replaces the hooks with the given ones for the lifetime of the guard
// (tests); a hook left empty shows the real window.
class ScopedEditHooks {
public:
    ScopedEditHooks();
    ~ScopedEditHooks();
    EditHooks &operator*() { return current_; }
    EditHooks *operator->() { return &current_; }

private:
    EditHooks current_;
    EditHooks *previous_;
};

// Through the hooks.
QString OfferPickList(const QStringList &entries, QWidget *parent);
DuplicateChoice OfferDuplicates(DuplicateList &list, const PortMap &map, QWidget *parent);

} // namespace dravin::sheet
