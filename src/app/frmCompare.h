// The compared configuration window before a bulk upload: the cards and
// port devices where the site file differs from the exchange, with OK (go
// on to the item selection) and Close (abandon the upload).
#pragma once

#include "transfer/compareconfig.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace dravin::app {

class frmCompare : public QWidget {
    Q_OBJECT
public:
    frmCompare();
    ~frmCompare() override;

    QTableWidget *grdCard;
    QTableWidget *grdPort;
    QPushButton *cmdOk;
    QPushButton *cmdClose;

    const transfer::ConfigComparison &comparison() const { return comparison_; }
    // Both lists are empty: the upload goes straight on.
    bool nothingToShow() const { return comparison_.nothingDiffers(); }

    // 0 OK, 1 Close.
    void cmdButton_Click(int index);

private:
    transfer::ConfigComparison comparison_;
};

} // namespace dravin::app
