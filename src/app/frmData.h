// The table difference viewer: one program table from the uploaded site
// file (left) and from the work database after the download (right), rows
// paired by the table's key columns, cells coloured added or modified, and
// arrows that move to the next or previous such cell of a side.
#pragma once

#include "transfer/tablediff.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace dravin::app {

// Background colours of the cells.
inline const QColor kAddedColor(255, 170, 170);
inline const QColor kModifiedColor(187, 187, 255);

class frmData : public QWidget {
    Q_OBJECT
public:
    // Loads and compares table `tableNo`; `opener` is disabled until this
    // window closes.  A viewer already open is closed first.
    static frmData *open(int16_t tableNo, QWidget *opener);
    frmData(int16_t tableNo, QWidget *opener);
    ~frmData() override;

    int16_t DiffTableNo;
    QLineEdit *txtFileName;
    QLineEdit *txtFileName2;
    std::array<QTableWidget *, 2> gridData{};
    std::array<QCheckBox *, 2> chkAdd{};
    std::array<QCheckBox *, 2> chkModify{};
    std::array<QToolButton *, 2> picUp{}, picDown{}, picLeft{}, picRight{};

    // The arrows of side g.
    void search(int g, transfer::SearchDirection direction);

    const transfer::DiffGrid &side(int g) const { return sides_[g]; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillGrid(int g);
    std::array<transfer::DiffGrid, 2> sides_;
    QWidget *opener_;
};

} // namespace dravin::app
