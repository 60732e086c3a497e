// The pass-code window: one masked box, OK and Cancel; PassCodeForm does the
// work.
#pragma once

#include "files/passcodeform.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace dravin::files {

class frmPW : public QDialog {
    Q_OBJECT
public:
    explicit frmPW(QWidget *parent = nullptr);
    ~frmPW() override;

    // False when the guarded file could not be read (the window is not shown).
    bool loaded() const { return form_->loaded(); }
    const QString &refusal() const { return form_->refusal(); }
    PassCodeForm &form() { return *form_; }

    QLineEdit *txtPassword() const { return txtPassword_; }
    QPushButton *cmdOk() const { return cmdOk_; }
    QPushButton *cmdCancel() const { return cmdCancel_; }

    void cmdOk_Click();
    void cmdCancel_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<PassCodeForm> form_;
    QLineEdit *txtPassword_;
    QPushButton *cmdOk_;
    QPushButton *cmdCancel_;
};

} // namespace dravin::files
