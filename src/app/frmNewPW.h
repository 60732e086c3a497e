// The new-file window: country, system and the pass code typed twice; OK
// makes the file (NewFileForm does the work).
#pragma once

#include "files/newfile.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dravin::files {

class frmNewPW : public QDialog {
    Q_OBJECT
public:
    explicit frmNewPW(QWidget *parent = nullptr);
    ~frmNewPW() override;

    QComboBox *cboCountry() const { return cboCountry_; }
    QComboBox *cboSystem() const { return cboSystem_; }
    QLineEdit *txtPassword() const { return txtPassword_; }
    QLineEdit *txtConfirm() const { return txtConfirm_; }
    QPushButton *cmdOk() const { return cmdOk_; }
    QPushButton *cmdCancel() const { return cmdCancel_; }

    void cmdOk_Click();
    void cmdCancel_Click();
    // The model's dial number plan on ProgramDb.
    bool InitialDialNumberPlan();

    // Escape asks as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cboCountry_Click(int index);
    void fillSystems();

    std::unique_ptr<NewFileForm> form_;
    QComboBox *cboCountry_;
    QComboBox *cboSystem_;
    QLineEdit *txtPassword_;
    QLineEdit *txtConfirm_;
    QPushButton *cmdOk_;
    QPushButton *cmdCancel_;
};

} // namespace dravin::files
