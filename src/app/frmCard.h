// The card configuration view: a read-only window with the cabinets and
// their slot buttons, and the devices of the ports of the slot clicked.
// What it shows comes from the card view model; Esc closes it.
#pragma once

#include "programs/cardview.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;
class QWidget;

namespace dravin::app {

class frmCard : public QDialog {
    Q_OBJECT
public:
    // Reads the card map of the current program database.
    explicit frmCard(QWidget *parent = nullptr);
    ~frmCard() override;

    const programs::CardViewModel &model() const { return model_; }
    QPushButton *cmdSlot(int index) const { return cmdSlot_[index]; }
    QLabel *lblPort(int index) const { return lblPort_[index]; }
    QLabel *rowLabel(int row) const { return rowLabels_[row]; }
    QWidget *picCabinet(int index) const { return picCabinet_[index]; }
    QWidget *picPort() const { return picPort_; }

    // A slot button was pressed.
    void cmdSlot_Click(int index);
    // `keyCode` as the desktop numbers keys: 27 (Esc) closes the window.
    void Form_KeyDown(int keyCode);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void showModel();

    programs::CardViewModel model_;
    QVector<QPushButton *> cmdSlot_;
    QVector<QLabel *> lblPort_;
    QVector<QLabel *> rowLabels_;
    QVector<QWidget *> picCabinet_;   // 0-2 the cabinets, 3 the slot-number column
    QWidget *picPort_ = nullptr;
    bool loaded_ = false;
};

} // namespace dravin::app
