// The load item selection window of a bulk upload or download: the items
// one hundred-group at a time with their marks, "All  Select", "Verify
// After Uploading" (uploads), and Up/Down or Cancel, which run or abandon
// the transfer (link/bulktransfer.h).
#pragma once

#include "link/bulktransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace dravin::app {

class frmSelectItem : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectItem(QWidget *parent = nullptr);
    ~frmSelectItem() override;

    QComboBox *cboKinds;
    QCheckBox *chkAll;
    QCheckBox *chkUpload;
    QTableWidget *grdMMC;
    QPushButton *cmdUpDown;
    QPushButton *cmdCancel;

    link::LoadItemSelection &selection() { return selection_; }

    void DispLoadItemsIntoGrid();
    // 0 Up/Down, 1 Cancel: closes the window, then runs or abandons.
    void cmdButton_Click(int index);

private:
    link::LoadItemSelection selection_;
    bool filling_ = false;
};

// Shows the selection window modally (the transfer's ProgramDb and
// TransferMode are in place).
void ShowSelectItemWindow();
// The compared configuration before an upload, then the selection window.
void ShowCompareWindow();

} // namespace dravin::app
