// The sheet print window: a preview of the sheet that was active when it
// opened, printed from the snapshot taken then, with Print, Page Setup, Save
// PDF, Range and Close.  One window at a time: printing another sheet loads
// it anew.  It is a window of its own, not a child of the main window.
#pragma once

#include "print/snapshot.h"
#include "widgets/previewwindow.h"

#include <QDate>

namespace dravin::sheet {
class SheetDoc;
}

namespace dravin::print {

class frmPrint : public preview::PreviewWindow {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);
    ~frmPrint() override;

    // Takes the sheet's snapshot and prints it.
    void Form_Load(sheet::SheetDoc &sheet);
    // Builds the document again from the snapshot (after a range choice or a
    // page set-up change).
    void PrintForEachMMC();

    PrintSnapshot &snapshot() { return snapshot_; }
    // The range window over this window's snapshot.
    void cmdRange_Click();

    // The date the footer shows (today unless a test sets another).
    void setPrintDate(const QDate &date) { printDate_ = date; }

    // The open print window, if any.
    static frmPrint *instance();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();

    PrintSnapshot snapshot_;
    QDate printDate_;
    bool loaded_ = false;
};

// Print of a sheet: opens (or reuses) the print window for it.
frmPrint *ShowPrintWindow(sheet::SheetDoc &sheet);

// Puts the print window, the key-label window and the spreadsheet export
// behind the sheet's Print function.
void InstallPrintWindows();

} // namespace dravin::print
