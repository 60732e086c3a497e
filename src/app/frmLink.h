// The link settings window and the modem test window of the Link menu.
// Both bind their widgets to the models in link/ (linksettings.h,
// modemtest.h), which hold every rule.
#pragma once

#include "link/linksettings.h"
#include "link/modemtest.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace dravin::app {

class frmLink : public QDialog {
    Q_OBJECT
public:
    explicit frmLink(QWidget *parent = nullptr);

    link::LinkSettings model;

    std::array<QRadioButton *, 3> optLink{};
    QComboBox *cboPort;
    QComboBox *cboRate;
    QPushButton *cmdOk, *cmdClose;
    QLabel *lblAddr, *lblTel;
    QGroupBox *fraTel, *fraLan;
    QTableWidget *grdModem;
    QPushButton *cmdSelect, *cmdFind, *cmdUpdate, *cmdDelete;
    QTableWidget *grdLan;
    QPushButton *cmdAdd;
    // The two lines that say a comma in a telephone number makes a pause.
    std::array<QLabel *, 2> modemHint{};

    // Shows the model in the widgets.
    void refresh();

protected:
    void reject() override;

private:
    void takeWidgets();
    bool filling_ = false;
};

class frmModem : public QDialog {
    Q_OBJECT
public:
    explicit frmModem(QWidget *parent = nullptr);

    link::ModemTest model;
    QLineEdit *txtRemote;
    QListWidget *lstResult;
    QPushButton *cmdStart, *cmdStop, *cmdClear, *cmdExit;

    void refresh();

protected:
    void reject() override;
};

// Puts both windows behind the Link menu.
void InstallLinkWindows();

} // namespace dravin::app
