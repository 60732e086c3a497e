// The transfer progress window of a bulk run: the list of the run's
// messages, the per-message and overall bars, the count, the phase caption
// and Cancel (Close once the run has ended); in the verification layout
// also the step grid and the result grid, whose "Not Same" rows open the
// table difference viewer.
#pragma once

#include "core/progress.h"
#include "link/verify.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace dravin::app {

class frmLoad : public QWidget, public link::VerifyView, public ProgressBarView {
    Q_OBJECT
public:
    // `verifyLayout`: the window with the step and result grids.
    explicit frmLoad(bool verifyLayout, QWidget *owner = nullptr);
    ~frmLoad() override;

    QListWidget *lstLoad;
    QTableWidget *grdMMC;
    QProgressBar *prgMmc;
    QProgressBar *prgAll;
    QLabel *lblCount;
    QLabel *lblLoad;
    QLabel *Label1;
    QPushButton *cmdCancel;
    QTableWidget *grdStatus;

    void cmdCancel_Click();
    // A double click on row `row` of the result grid (1 = first message).
    void grdMMC_GridDblClick(int row);

    // TransferView.
    void setLines(const QStringList &lines) override;
    void showRun() override;
    void setCurrent(int j, int total) override;
    app::ProgressBarView *messageBar() override { return this; }
    bool cancelRequested() const override { return cancelled_; }
    void closeWindow() override;
    void offerClose() override;
    // VerifyView.
    void setStepStatus(int step, const QString &status) override;
    void setCaption(const QString &caption) override;
    void hideNote() override;
    void showResults() override;
    void setResult(int i, link::VerifyResult result) override;
    // The per-message bar.
    int progressMaximum() const override;
    void setProgressValue(int value) override;

    // The messages of the run (set by the verification) for the viewer.
    QVector<link::LoadMessage> messages;

private:
    bool cancelled_ = false;
};

} // namespace dravin::app
