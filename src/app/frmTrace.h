// The memory and trace dump window: a child window of the main window that
// shows one page of the exchange's memory or trace buffer as 64 rows of 16
// bytes and appends each page to DumpData.txt when asked.  Its logic is
// link::TraceDump.
#pragma once

#include "link/tracedump.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace dravin::app {

class frmTrace : public QWidget {
    Q_OBJECT
public:
    explicit frmTrace(QWidget *parent = nullptr);
    ~frmTrace() override;

    link::TraceDump &dump() { return dump_; }

    std::array<QRadioButton *, 2> optDump{};
    QLineEdit *txtAddr;
    QCheckBox *chkFile;
    QLabel *lblFile;
    std::array<QPushButton *, 4> Command1{};
    QTableWidget *grdTrace;

    void optDump_Click(int index);
    void Command1_Click(int index);
    // The shown page and the paging buttons, from dump().
    void showRows();
    void showButtons();

    // Wide enough for the grid's seventeen columns beside its scroll bar.
    QSize sizeHint() const override;

private:
    int gridWidth_ = 0;   // the grid's seventeen columns, frame and scroll bar
    link::TraceDump dump_;
};

// Shows the dump window in the main window's frame (the tree's entry 9901).
void ShowTraceWindow();

} // namespace dravin::app
