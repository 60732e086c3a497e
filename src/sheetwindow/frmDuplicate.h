// The duplicate-number window of the port and device map sheet: lists the
// ports whose station numbers conflict with the number just typed (port,
// device or feature name, number) and lets the user overwrite them or cancel
// the new number.  Its logic is in duplicates.h.
#pragma once

#include "sheet/edit/duplicates.h"

#include "platform/grid/sheetgrid.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace dravin::grid {
class GridView;
}

namespace dravin::sheet {

class frmDuplicate : public QDialog {
    Q_OBJECT
public:
    // Shows `list`, with the device names filled from `map` when the window
    // shows.  The caller applies the choice (DuplicateOverWrite).
    frmDuplicate(DuplicateList &list, const PortMap &map, QWidget *parent = nullptr);

    DuplicateChoice choice() const { return choice_; }
    grid::SheetGrid &grdData() { return data_; }
    QPushButton *cmdSave() const { return save_; }
    QPushButton *cmdCancel() const { return cancel_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillGrid();
    void cmdSave_Click();
    void cmdCancel_Click();

    DuplicateList &list_;
    const PortMap &map_;
    grid::SheetGrid data_;
    grid::GridView *view_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *cancel_ = nullptr;
    DuplicateChoice choice_ = DuplicateChoice::Cancel;
};

// Shows the window modally and returns the user's choice.
DuplicateChoice ShowDuplicateWindow(DuplicateList &list, const PortMap &map, QWidget *parent);

} // namespace dravin::sheet
