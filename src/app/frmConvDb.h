// The conversion window: a site file of one model turned into a new site
// file of another model or edition.  The decisions live in
// convert::ConvChoices and the run in convert::RunConversion; the window
// shows them.
#pragma once

#include "convert/convchoices.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QTableWidget;

namespace dravin::app {

class frmConvDb : public QDialog {
    Q_OBJECT
public:
    explicit frmConvDb(QWidget *parent = nullptr);
    ~frmConvDb() override;

    convert::ConvChoices &choices() { return choices_; }

    // Handlers (also driven by the window test).
    void cmdSource_Click();
    void cmdButtons_Click(int index);
    void optSystem_Click(int index);
    void cboSystem_Click(int index);
    void ChooseCardTarget(int row, int pickIndex);
    void cmdStart_Click();

    // How the check list is shown after a run that wrote one (modal by
    // default; tests put in their own).
    std::function<void(QWidget *parent)> showCheckList;

    QLabel *lblSource = nullptr;
    std::array<QLabel *, 5> lblSystem{};
    std::array<QRadioButton *, 6> optSystem{};
    QComboBox *cboSystem = nullptr;
    QGroupBox *fraSelect = nullptr;
    QGroupBox *fraSystem = nullptr;
    QGroupBox *fraPassword = nullptr;
    QGroupBox *fraMove = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtName = nullptr;
    QTableWidget *grdCard = nullptr;
    QProgressBar *prgConv = nullptr;
    QPushButton *cmdStart = nullptr;

private:
    void showChoices();
    void fillCardGrid();

    convert::ConvChoices choices_;
    bool updating_ = false;
    QSpacerItem *titleRoom_ = nullptr;   // the title's width
};

// Puts the window behind Option > Database Conversion.
void InstallConvDbWindow();

} // namespace dravin::app
