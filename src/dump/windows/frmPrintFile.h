// The print-for-file window: the programs of the open site file listed by
// hundred with their tick boxes, the output file, and the run that writes
// the ticked programs into the text dump.
#pragma once

#include "core/state.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace dravin::dump {

class frmPrintFile : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintFile(QWidget *parent = nullptr);
    ~frmPrintFile() override;

    // The programs offered, with their tick marks (255 ticked, 0 not).
    QVector<app::MmcListEntry> PrintMmcList;

    QLabel *lblPath;
    QPushButton *cmdPath;
    QComboBox *cboKinds;
    QCheckBox *chkAll;
    QPushButton *cmdPrint;
    QPushButton *cmdCancel;
    QTableWidget *grdMMC;
    QLabel *lblMmc;
    QProgressBar *prgTotal;
    QLabel *lblCount;

    // Rebuilds the grid from PrintMmcList for the hundred in cboKinds.
    void DispMmcListIntoGrid();
    void chkAll_Click();
    void cmdPath_Click();
    // The print run; true when the file was written (the window then closes).
    bool cmdPrint_Click();

signals:
    // After each program of a run has been written: the counter shows it.
    void programWritten(int written, int total);

private:
    void tickChanged(QTableWidgetItem *item);
    bool filling_ = false;
    // The name the window proposes when it opens, and the last name the
    // one check of a file to write passed (its question answered Yes).
    QString proposed_;
    QString confirmed_;
};

// Shows the window modally (File > Print).
void OpenPrintFileWindow(QWidget *parent);

} // namespace dravin::dump
