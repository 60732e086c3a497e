// The about box: the tool's version label and a legal warning.  Esc closes
// it; every other key is ignored.
#pragma once

#include <QDialog>

class QLabel;

namespace dravin::app {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // `keyCode` as the desktop numbers keys (27 is Esc).
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);

    QLabel *lblMajor() const { return lblMajor_; }
    QLabel *lblDisclaimer() const { return lblDisclaimer_; }
    QLabel *label1() const { return label1_; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();

    QLabel *label1_;
    QLabel *lblMajor_;
    QLabel *lblDisclaimer_;
    bool loaded_ = false;
};

} // namespace dravin::app
