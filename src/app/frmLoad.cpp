#include "app/frmLoad.h"

#include "core/language.h"
#include "core/state.h"
#include "app/frmData.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/comparequeries.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace dravin::app {

namespace {

// Places are designed in twips: 15 to a pixel.
int px(int twips) { return twips / 15; }

QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

frmLoad::frmLoad(bool verifyLayout, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmLoad"));
    setAttribute(Qt::WA_DeleteOnClose);
    lstLoad = new QListWidget(this);
    lstLoad->setGeometry(px(30), px(30), px(4965), px(3150));
    lstLoad->setStyleSheet(QStringLiteral("background: rgb(224,224,224)"));
    grdMMC = new QTableWidget(this);
    grdMMC->setGeometry(px(30), px(30), px(4965), px(3150));
    grdMMC->setColumnCount(2);
    grdMMC->setHorizontalHeaderLabels({QStringLiteral("MMC Name"), QStringLiteral("Result")});
    grdMMC->setColumnWidth(0, px(3380));
    grdMMC->setColumnWidth(1, px(1620));
    grdMMC->verticalHeader()->hide();
    // Rows as high as their text, so the list shows as many as it can.
    grdMMC->verticalHeader()->setDefaultSectionSize(grdMMC->fontMetrics().height() + 4);
    grdMMC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMMC->lower();
    prgMmc = new QProgressBar(this);
    prgMmc->setGeometry(0, px(3540), px(5085), px(195));
    prgMmc->setTextVisible(false);
    prgAll = new QProgressBar(this);
    prgAll->setGeometry(0, px(3750), px(4395), px(195));
    prgAll->setTextVisible(false);
    lblCount = new QLabel(this);
    // Room for the widest count ("9999/9999") in the font in use; the
    // overall bar gives way to it.
    const int countWidth = std::max(px(615), lblCount->fontMetrics().horizontalAdvance(QStringLiteral("9999/9999")) + 4);
    const int countHeight = std::max(px(195), lblCount->fontMetrics().height());
    lblCount->setGeometry(px(5085) - countWidth, px(3750), countWidth, countHeight);
    prgAll->setGeometry(0, px(3750), px(5085) - countWidth - 4, px(195));
    lblLoad = new QLabel(this);
    lblLoad->setGeometry(px(60), px(4020), px(4125), px(225));
    lblLoad->setText(GetLangText(static_cast<int16_t>(340 + state().TransferMode)));
    Label1 = new QLabel(GetLangText(343), this);
    Label1->setGeometry(px(60), px(4230), px(3975), px(195));
    cmdCancel = new QPushButton(GetLangText(340), this);
    cmdCancel->setGeometry(px(4170), px(4140), px(885), px(315));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    grdStatus = new QTableWidget(this);
    grdStatus->setGeometry(px(120), px(4560), px(4905), px(1195));
    grdStatus->setColumnCount(3);
    grdStatus->setRowCount(3);
    grdStatus->setHorizontalHeaderLabels({QStringLiteral("Step"), QStringLiteral("Description"), QStringLiteral("Status")});
    grdStatus->verticalHeader()->hide();
    grdStatus->setColumnWidth(0, px(500));
    grdStatus->setColumnWidth(1, px(2880));
    grdStatus->setColumnWidth(2, px(1470));
    const QStringList steps{QStringLiteral("Uploading to the System"), QStringLiteral("Downloading from the System"),
                            QStringLiteral("Verifying the Database")};
    for (int r = 0; r < 3; ++r) {
        grdStatus->setItem(r, 0, cell(QString::number(r + 1)));
        grdStatus->setItem(r, 1, cell(steps.at(r), Qt::AlignLeft | Qt::AlignVCenter));
        grdStatus->setItem(r, 2, cell(QString()));
    }
    grdStatus->setVisible(verifyLayout);
    // The three steps show whole, with nothing to scroll: text-high rows, the
    // grid as high as its header and rows, the description taking the width
    // the other columns leave.
    grdStatus->verticalHeader()->setDefaultSectionSize(grdStatus->fontMetrics().height() + 4);
    grdStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdStatus->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    const int statusHeight = grdStatus->horizontalHeader()->sizeHint().height()
        + 3 * grdStatus->verticalHeader()->defaultSectionSize() + 2 * grdStatus->frameWidth();
    grdStatus->resize(grdStatus->width(), std::max(grdStatus->height(), statusHeight));
    connect(grdMMC, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { grdMMC_GridDblClick(row + 1); });
    resize(px(5115), verifyLayout ? std::max(px(5865), grdStatus->geometry().bottom() + px(105)) : px(4500));
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmLoad::~frmLoad() { EnableMainWindow(true); }

void frmLoad::cmdCancel_Click()
{
    if (cmdCancel->text() == u"Close") {
        close();
        return;
    }
    cancelled_ = true;
    state().CancelRequest = true;
    cmdCancel->setEnabled(false);
}

void frmLoad::grdMMC_GridDblClick(int row)
{
    if (row < 1 || row > messages.size())
        return;
    const QTableWidgetItem *result = grdMMC->item(row - 1, 1);
    const QString text = result ? result->text() : QString();
    if (text == u"No Data" || text == u"Same")
        return;
    const int16_t id = messages.at(row - 1).msgId;
    const int16_t table = transfer::GetMmcNoOfMsgId(id);
    if (table == 0) {
        dialogs::MsgBox(QStringLiteral("[Msg ID : %1] Can't find the MMC No.").arg(id), dialogs::Icon::None,
                        dialogs::Buttons::Ok);
        return;
    }
    setEnabled(false);
    auto *viewer = frmData::open(table, this);
    viewer->show();
}

void frmLoad::setLines(const QStringList &lines)
{
    lstLoad->clear();
    lstLoad->addItems(lines);
    grdMMC->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        grdMMC->setItem(r, 0, cell(lines.at(r), Qt::AlignLeft | Qt::AlignVCenter));
        grdMMC->setItem(r, 1, cell(QString()));
    }
}

void frmLoad::showRun()
{
    show();
    raise();
}

void frmLoad::setCurrent(int j, int total)
{
    lstLoad->setCurrentRow(j);
    prgAll->setValue(total > 0 ? (j + 1) * 100 / total : 0);
    lblCount->setText(QStringLiteral("%1/%2").arg(j + 1).arg(total));
    if (!grdMMC->isHidden() && j < grdMMC->rowCount())
        grdMMC->scrollToItem(grdMMC->item(j, 0));
}

void frmLoad::closeWindow() { close(); }

void frmLoad::offerClose()
{
    cmdCancel->setText(QStringLiteral("Close"));
    cmdCancel->setEnabled(true);
    // The window stays for its results: it comes up and takes the focus,
    // so the end message opens over it and leaves it active.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void frmLoad::setStepStatus(int step, const QString &status)
{
    if (step >= 1 && step <= 3)
        grdStatus->item(step - 1, 2)->setText(status);
}

void frmLoad::setCaption(const QString &caption) { lblLoad->setText(caption); }

void frmLoad::hideNote() { Label1->hide(); }

void frmLoad::showResults()
{
    lstLoad->hide();
    grdMMC->raise();
}

void frmLoad::setResult(int i, link::VerifyResult result)
{
    if (i < 0 || i >= grdMMC->rowCount())
        return;
    grdMMC->item(i, 1)->setText(link::VerifyResultText(result));
    const QColor colour = link::VerifyResultColor(result);
    if (colour.isValid()) {
        grdMMC->item(i, 0)->setBackground(colour);
        grdMMC->item(i, 1)->setBackground(colour);
    }
}

int frmLoad::progressMaximum() const { return prgMmc->maximum(); }

void frmLoad::setProgressValue(int value) { prgMmc->setValue(value); }

} // namespace dravin::app
