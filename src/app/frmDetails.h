// The version history window: one of the tool's earlier versions chosen
// from a fixed list, its change notes from the language database, and Print
// through a hidden preview document.
#pragma once

#include <QDate>
#include <QDialog>
#include <cstdint>

class QComboBox;
class QListWidget;
class QPushButton;

namespace dravin::preview {
class PreviewWidget;
}

namespace dravin::app {

class frmDetails : public QDialog {
    Q_OBJECT
public:
    explicit frmDetails(QWidget *parent = nullptr);
    ~frmDetails() override;

    void cboList_Click();
    void Command1_Click(int index);
    void ShowVersionDetails(int16_t nindex);

    QComboBox *cboList() const { return cboList_; }
    QListWidget *lstDetail() const { return lstDetail_; }
    preview::PreviewWidget *vpPrint() const { return vpPrint_; }
    QPushButton *command1(int index) const { return index == 0 ? print_ : close_; }

    // The date the printed footer shows (today unless a test sets another).
    void setPrintDate(const QDate &date) { printDate_ = date; }

    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();

    QComboBox *cboList_;
    QListWidget *lstDetail_;
    QPushButton *print_;
    QPushButton *close_;
    preview::PreviewWidget *vpPrint_;
    QDate printDate_;
    bool loaded_ = false;
};

} // namespace dravin::app
