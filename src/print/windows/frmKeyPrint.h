// The key-label window of the key programming sheets 722 and 723: the top
// and left margins of the label page (millimetres, kept in the settings as
// typed) above a preview of the page, printed or saved as PDF through the
// preview window's buttons.  One window at a time; it is a window of its own,
// not a child of the main window, and does not block the sheets.
#pragma once

#include "print/keylabels.h"
#include "print/snapshot.h"
#include "widgets/previewwindow.h"

class QLineEdit;

namespace dravin::sheet {
class SheetDoc;
}

namespace dravin::print {

class frmKeyPrint : public preview::PreviewWindow {
    Q_OBJECT
public:
    explicit frmKeyPrint(QWidget *parent = nullptr);
    ~frmKeyPrint() override;

    // Takes the key sheet's snapshot and lays out its labels.
    void Form_Load(sheet::SheetDoc &sheet);
    void Form_Load(const PrintSnapshot &snapshot);

    QLineEdit *txtTopMargin() const { return top_; }
    QLineEdit *txtLeftMargin() const { return left_; }
    // Takes the margins as typed: each must be a number from 0 to the
    // largest margin, or empty (the page's own margin).  A text out of range
    // is left in its box for correction with a message, and neither stored
    // nor applied.  Returns whether both were taken.
    bool applyMargins();

    const PrintSnapshot &snapshot() const { return snapshot_; }
    static frmKeyPrint *instance();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void compose();
    bool takeMargins(const KeyLabelMargins &typed);
    void Form_Unload();

    QLineEdit *top_;
    QLineEdit *left_;
    KeyLabelMargins margins_;
    PrintSnapshot snapshot_;
    bool loaded_ = false;
    bool applying_ = false;
};

// Print on a key sheet of an 8-key or 44-key telephone: opens (or reuses)
// the key-label window for it.
frmKeyPrint *ShowKeyPrintWindow(sheet::SheetDoc &sheet);

} // namespace dravin::print
