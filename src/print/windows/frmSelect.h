// The range window of the print window: the rows (or, for the column-wise
// programs, the columns) of the snapshot to print.  OK hides every data row
// (column) of the snapshot, shows the chosen ones and prints again; with
// nothing ticked it says so and changes nothing.
#pragma once

#include <QDialog>
#include <QVector>

class QListWidget;
class QPushButton;

namespace dravin::print {

class frmPrint;

class frmSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmSelect(frmPrint &owner, QWidget *parent = nullptr);
    ~frmSelect() override;

    QListWidget *lstItems() const { return list_; }
    // The grid rows (columns) the entries stand for, in list order.
    const QVector<int> &positions() const { return positions_; }
    // Ticks the entries of these grid rows (columns) and clears the others.
    void choose(const QVector<int> &positions);

    // 0 OK (apply and print again), 1 Cancel.
    void cmdButton_Click(int index);

    void done(int result) override;

private:
    void Form_Unload();

    frmPrint &owner_;
    QListWidget *list_;
    QVector<int> positions_;
    bool loaded_ = false;
};

} // namespace dravin::print
