// The display setup window: the five sheet colours and the alternate-row
// switch, shown at once on a small sample grid.  Opened modal from the
// Window menu; the choices live in a DisplaySetup, the window binds them.
#pragma once

#include "app/displaysetup.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace dravin::app {

class frmDisplay : public QDialog {
    Q_OBJECT
public:
    explicit frmDisplay(QWidget *parent = nullptr);
    ~frmDisplay() override;

    void cmdColor_Click(int index);
    // The colour dialog's title for button `index`: what its colour is for.
    QString ColourDialogTitle(int index) const;
    void chkAlter_Click();
    void cmdButton_Click(int index);

    const DisplaySetup &setup() const { return setup_; }
    QTableWidget *grdSheet() const { return grdSheet_; }
    QCheckBox *chkAlter() const { return chkAlter_; }
    QPushButton *cmdColor(int index) const { return cmdColor_.at(index); }
    QLabel *lblColor(int index) const { return lblColor_.at(index); }
    QPushButton *cmdButton(int index) const { return cmdButton_.at(index); }

    void done(int result) override;

protected:
    // Esc does nothing: the user closes the window through its buttons.
    // Closing it from code (the link's release) unloads it without a
    // question, and nothing is stored.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void showColors();
    void storeAndApply();

    DisplaySetup setup_;
    QTableWidget *grdSheet_;
    QCheckBox *chkAlter_;
    std::array<QPushButton *, DisplayColorCount> cmdColor_{};
    std::array<QLabel *, DisplayColorCount> lblColor_{};
    std::array<QLabel *, 3> lblRow_{};   // the captions of the three rows of buttons
    std::array<QPushButton *, 3> cmdButton_{};
    bool loaded_ = false;
};

} // namespace dravin::app
