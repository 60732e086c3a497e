#include "fileupload/windows/frmFileUpload.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dravin::fileupload {

using app::GetLangText;

namespace {

// The progress window of the main window, as the run drives it.
class DispMsgProgress : public UploadProgress {
public:
    void show(const QString &l1, const QString &l2) override
    {
        line1_ = l1;
        line2_ = l2;
        app::ShowDispMsg(l1, l2);
    }
    void hide() override { app::HideDispMsg(); }
    void setLine(const QString &l1) override
    {
        if (app::DispMsgWindow *f = app::DispMsgForm())
            f->setLineCaption(0, app::DispMsgCaption(l1));
    }
    void setMax(int max) override
    {
        max_ = max;
        if (app::DispMsgWindow *f = app::DispMsgForm())
            f->setProgressMaximum(qMax(1, max));
    }
    void setValue(int value) override
    {
        if (app::DispMsgWindow *f = app::DispMsgForm()) {
            f->setProgressMaximum(qMax(1, max_));
            f->setProgressValue(qBound(0, value, qMax(1, max_)));
        }
    }

    void allowCancel(bool allowed) override
    {
        // The window enables its Cancel by itself only on line; a long read
        // of the chosen file may be cancelled off line too.
        app::state().CancelRequest = false;
        if (app::DispMsgWindow *f = app::DispMsgForm()) {
            if (allowed)
                f->showLines(app::DispMsgCaption(line1_), app::DispMsgCaption(line2_), true);
            f->setCancelVisible(allowed);
        }
    }
    bool cancelRequested() const override { return app::state().CancelRequest; }

private:
    int max_ = 1;
    QString line1_, line2_;
};

DispMsgProgress g_progress;

QLabel *bordered(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(22);
    return l;
}

constexpr int kTwips = 15;

} // namespace

frmFileUpload::frmFileUpload(std::unique_ptr<FileUploadSession> session, QWidget *parent)
    : QDialog(parent), session_(std::move(session))
{
    if (!session_->progress)
        session_->progress = &g_progress;
    setWindowTitle(GetLangText(260));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(8325 / kTwips, 5415 / kTwips);

    fraInfo = new QGroupBox(GetLangText(268), this);
    auto *info = new QGridLayout(fraInfo);
    lblPath = bordered(fraInfo);
    lblName = bordered(fraInfo);
    lblVersion = bordered(fraInfo);
    lblDate = bordered(fraInfo);
    info->addWidget(lblPath, 0, 0, 1, 4);
    info->addWidget(new QLabel(GetLangText(271), fraInfo), 1, 0);
    info->addWidget(lblName, 1, 1, 1, 3);
    info->addWidget(new QLabel(GetLangText(272), fraInfo), 2, 0);
    info->addWidget(lblVersion, 2, 1);
    info->addWidget(new QLabel(GetLangText(273), fraInfo), 2, 2);
    info->addWidget(lblDate, 2, 3);
    const char *const boards[] = {"KVX", "LAN", "ZVX", "QUNAX"};
    for (int i = 0; i < 4; ++i) {
        lblFile[i] = bordered(fraInfo);
        lblFile[i]->setText(QLatin1String(boards[i]));
        lblFile[i]->hide();
    }
    cmdOpen = new QPushButton(GetLangText(265), fraInfo);
    cmdUpload = new QPushButton(GetLangText(266), fraInfo);
    cmdClose = new QPushButton(GetLangText(267), fraInfo);
    cmdUpload->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdUpload);
    buttons->addWidget(cmdClose);
    info->addLayout(buttons, 3, 0, 1, 4);
    fraInfo->installEventFilter(this);

    fraList = new QGroupBox(GetLangText(261), this);
    auto *list = new QGridLayout(fraList);
    lblTotal = new QLabel(fraList);
    lblUsed = new QLabel(fraList);
    list->addWidget(new QLabel(GetLangText(262), fraList), 0, 0);
    list->addWidget(lblTotal, 0, 1);
    list->addWidget(new QLabel(GetLangText(263), fraList), 0, 2);
    list->addWidget(new QLabel(GetLangText(264), fraList), 1, 0);
    list->addWidget(lblUsed, 1, 1);
    list->addWidget(new QLabel(GetLangText(263), fraList), 1, 2);
    cmdRefresh = new QPushButton(GetLangText(269), fraList);
    cmdDelete = new QPushButton(GetLangText(270), fraList);
    list->addWidget(cmdRefresh, 0, 3);
    list->addWidget(cmdDelete, 1, 3);
    grdList = new QTableWidget(0, 5, fraList);
    grdList->verticalHeader()->hide();
    // Names, sizes and dates are what the exchange listed: only the delete
    // marks can be changed.
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->addWidget(grdList, 2, 0, 1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraInfo);
    layout->addWidget(fraList, 1);

    mnuSelect = new QMenu(this);
    for (int i = 1; i <= 3; ++i) {
        QAction *a = mnuSelect->addAction(GetLangText(int16_t(273 + i)));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuSelect1_Click(i); });
    }

    connect(cmdOpen, &QPushButton::clicked, this, &frmFileUpload::cmdOpen_Click);
    connect(cmdUpload, &QPushButton::clicked, this, &frmFileUpload::cmdUpload_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmFileUpload::cmdClose_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmFileUpload::cmdRefresh_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmFileUpload::cmdDelete_Click);
}

frmFileUpload::~frmFileUpload()
{
    app::State &s = app::state();
    s.FormOpen[app::FormFileUpload] = false;
    if (s.FormTable[app::FormFileUpload] == this)
        s.FormTable[app::FormFileUpload] = nullptr;
}

void frmFileUpload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (firstActivation_) {
        firstActivation_ = false;
        if (session_->FileListMode == 1) {
            const int widths[] = {600, 2200, 1500, 2300, 1000};
            const int16_t heads[] = {8344, 2162, 9173, 273, 270};
            for (int c = 0; c < 5; ++c) {
                grdList->setColumnWidth(c, widths[c] / kTwips);
                grdList->setHorizontalHeaderItem(c, new QTableWidgetItem(GetLangText(heads[c]).trimmed()));
            }
            DispFileListIntoGrid();
        } else {
            fraList->hide();
            setFixedHeight(fraInfo->sizeHint().height() + 500 / kTwips);
        }
    }
    app::State &s = app::state();
    s.FormOpen[app::FormFileUpload] = true;
    s.FormTable[app::FormFileUpload] = this;
    if (session_->channel())
        session_->channel()->clearWriteProgressSeen();
}

void frmFileUpload::closeEvent(QCloseEvent *event)
{
    if (session_->channel())
        session_->channel()->close();
    QDialog::closeEvent(event);
}

bool frmFileUpload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fraInfo && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton && session_->UploadModeMenuOffered()) {
        const auto actions = mnuSelect->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(i + 1 == session_->UploadMode);
        mnuSelect->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmFileUpload::mnuSelect1_Click(int index)
{
    session_->UploadMode = uint8_t(index);
    const auto actions = mnuSelect->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i + 1 == index);
}

void frmFileUpload::DispFileListIntoGrid()
{
    FileUploadSession &s = *session_;
    s.DispFileListIntoGrid();
    lblTotal->setText(QString::number(s.totalSize));
    lblUsed->setText(QString::number(s.usedSize));
    lblFile[0]->setText(s.boardLabel0);
    lblFile[2]->setText(s.boardLabel2);
    grdList->setRowCount(0);
    int shown = 0;
    for (int r = 0; r < s.rows.size(); ++r) {
        const ListedFile &f = s.rows[r];
        grdList->insertRow(r);
        grdList->setRowHidden(r, f.gone);
        const QStringList cells{f.gone ? QString() : QString::number(++shown), f.name, QString::number(f.size), f.date};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(f.gone ? QString() : cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdList->setItem(r, c, item);
        }
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(f.marked ? Qt::Checked : Qt::Unchecked);
        grdList->setItem(r, 4, mark);
        grdList->setRowHeight(r, 300 / kTwips);
    }
    grdList->setColumnHidden(4, s.deleteColumnHidden);
    cmdDelete->setEnabled(s.deleteEnabled);
}

void frmFileUpload::readMarks()
{
    for (int r = 0; r < grdList->rowCount() && r < session_->rows.size(); ++r)
        if (QTableWidgetItem *m = grdList->item(r, 4))
            session_->rows[r].marked = m->checkState() == Qt::Checked;
}

void frmFileUpload::showFile()
{
    const FileUploadSession &s = *session_;
    lblPath->setText(s.lblPath);
    lblName->setText(s.lblName);
    lblVersion->setText(s.lblVersion);
    lblDate->setText(s.lblDate);
    for (int k = 0; k < 4; ++k) {
        const bool chosen = s.fileBoard && *s.fileBoard == k;
        lblFile[k]->setStyleSheet(chosen ? QStringLiteral("background: cyan; font-weight: bold")
                                         : QStringLiteral("background: lightgrey"));
    }
    cmdUpload->setEnabled(!s.lblPath.isEmpty());
}

void frmFileUpload::openPath(const QString &path)
{
    session_->OpenFile(path);
    showFile();
}

void frmFileUpload::cmdOpen_Click()
{
    dialogs::FileRequest request;
    request.title = GetLangText(265);
    request.folder = system::programFolder() + QStringLiteral("/Program");
    request.filter = GetLangText(2152) + QStringLiteral(" (*.zpg *.ZPG);;") + GetLangText(2152)
                     + QStringLiteral(" (*.pgm *.PGM);;") + GetLangText(2282) + QStringLiteral(" (*.12);;")
                     + GetLangText(2151) + QStringLiteral(" (*)");
    const auto chosen = dialogs::service().file(request, this);
    if (!chosen || chosen->isEmpty() || !app::FileNameUsable(*chosen, false, this))
        return;
    openPath(*chosen);
}

void frmFileUpload::cmdUpload_Click()
{
    // The file is checked before the window goes: a refused file leaves it
    // on screen where it is, for another choice.
    if (session_->RefuseUpload())
        return;
    // Hidden while the run goes on (this ends a modal showing).
    const QPoint stood = pos();
    hide();
    const UploadEnd end = session_->SendUpload();
    if (end == UploadEnd::Ended) {
        accept();
        return;
    }
    // Nothing was sent, or the run stopped before the transfer: the window
    // shows again where it stood (not placed anew over its owner) and the
    // user may try again.
    move(stood);
    showAgain_ = true;
    if (!isModal())
        show();
}

void frmFileUpload::cmdRefresh_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (session_->RequestFileUploadRefresh() && session_->FileListMode == 1)
        DispFileListIntoGrid();
    QApplication::restoreOverrideCursor();
}

void frmFileUpload::cmdDelete_Click()
{
    readMarks();
    // The hourglass while the exchange is asked (the questions still show
    // the normal pointer over their own window).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session_->DeleteMarked();
    QApplication::restoreOverrideCursor();
    // The list as the session left it: deleted rows hidden, renumbered.
    FileUploadSession &s = *session_;
    int shown = 0;
    for (int r = 0; r < s.rows.size() && r < grdList->rowCount(); ++r) {
        grdList->setRowHidden(r, s.rows[r].gone);
        if (QTableWidgetItem *n = grdList->item(r, 0))
            n->setText(s.rows[r].gone ? QString() : QString::number(++shown));
        if (QTableWidgetItem *m = grdList->item(r, 4))
            m->setCheckState(s.rows[r].marked ? Qt::Checked : Qt::Unchecked);
    }
    lblUsed->setText(QString::number(s.usedSize));
}

void frmFileUpload::cmdClose_Click()
{
    if (session_->channel())
        session_->channel()->close();
    reject();
}

void OpenFileUploadWindow(bool listMode, QWidget *parent)
{
    auto session = std::make_unique<FileUploadSession>(listMode, listMode);
    if (listMode) {
        session->progress = &g_progress;
        app::ShowDispMsg(GetLangText(9197), GetLangText(343));
        if (!session->RequestFileUploadConnect())
            return;
        app::HideDispMsg();
    }
    frmFileUpload window(std::move(session), parent);
    do {
        window.showAgain_ = false;
        window.exec();
    } while (window.showAgain_);
}

} // namespace dravin::fileupload
