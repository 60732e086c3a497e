#include "app/frmSelectItem.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "app/frmCompare.h"
#include "app/frmLoad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <QPushButton>
#include <QTableWidget>

namespace dravin::app {

namespace {

int px(int twips) { return twips / 15; }

QPointer<frmLoad> &currentLoad()
{
    static QPointer<frmLoad> window;
    return window;
}

QWidget *mainWidget()
{
    MainWindowApi *main = mainWindow();
    return main ? main->window() : nullptr;
}

// A fresh progress window; one left open by an earlier run goes first.
frmLoad *freshLoadWindow(bool verify)
{
    if (currentLoad())
        delete currentLoad().data();
    auto *window = new frmLoad(verify, verify ? nullptr : mainWidget());
    // The verification window outlives the run and stays enabled while the
    // main window is disabled, so it is no child of it; the main window is
    // still its owner for the window manager, which keeps it above the
    // (maximised) main window.
    if (QWidget *main = mainWidget(); verify && main) {
        window->winId();
        main->winId();
        window->windowHandle()->setTransientParent(main->windowHandle());
    }
    currentLoad() = window;
    return window;
}

void runVerify(const link::LoadItemSelection &selection)
{
    frmLoad *window = freshLoadWindow(true);
    window->messages = link::BuildVerifyList(selection.items());
    link::UploadAndVerify(selection.items(), *window);
}

} // namespace

frmSelectItem::frmSelectItem(QWidget *parent) : QDialog(parent), selection_(state().TransferMode)
{
    State &st = state();
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(GetLangText(430));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(px(6075), px(5700));
    auto *lblKinds = new QLabel(GetLangText(431), this);
    lblKinds->setGeometry(px(195), px(240), px(1100), px(285));
    lblKinds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboKinds = new QComboBox(this);
    cboKinds->setGeometry(px(1320), px(180), px(1785), px(360));
    for (int g : selection_.groups())
        cboKinds->addItem(QString::number(g), g);
    chkAll = new QCheckBox(GetLangText(432), this);
    chkAll->setGeometry(px(3360), px(120), px(1395), px(285));
    chkAll->setChecked(true);
    chkUpload = new QCheckBox(GetLangText(438), this);
    chkUpload->setGeometry(px(3360), px(400), px(2595), px(285));
    chkUpload->setChecked(false);
    chkUpload->setEnabled(st.TransferMode == 1);
    grdMMC = new QTableWidget(this);
    grdMMC->setGeometry(px(210), px(915), px(5625), px(3945));
    grdMMC->setColumnCount(4);
    grdMMC->setHorizontalHeaderLabels({QString(), QStringLiteral("KMMC"), QStringLiteral("MMC ") + GetLangText(8338),
                                       GetLangText(437)});
    grdMMC->setColumnHidden(0, true);
    grdMMC->setColumnWidth(1, px(800));
    grdMMC->setColumnWidth(2, px(3700));
    grdMMC->setColumnWidth(3, px(800));
    grdMMC->verticalHeader()->hide();
    grdMMC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdUpDown = new QPushButton(GetLangText(static_cast<int16_t>(432 + st.TransferMode)), this);
    cmdUpDown->setGeometry(px(420), px(5190), px(1335), px(435));
    cmdCancel = new QPushButton(GetLangText(435), this);
    cmdCancel->setGeometry(px(4320), px(5190), px(1335), px(435));

    connect(cboKinds, &QComboBox::currentIndexChanged, this, [this] { DispLoadItemsIntoGrid(); });
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
        selection_.setAll(on);
        DispLoadItemsIntoGrid();
    });
    connect(chkUpload, &QCheckBox::toggled, this, [this](bool on) { selection_.setVerifyAfterUpload(on); });
    connect(grdMMC, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (filling_ || item->column() != 3)
            return;
        const QTableWidgetItem *index = grdMMC->item(item->row(), 0);
        if (index)
            selection_.setSelected(index->text().toInt(), item->checkState() == Qt::Checked);
    });
    connect(cmdUpDown, &QPushButton::clicked, this, [this] { cmdButton_Click(0); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdButton_Click(1); });
    DispLoadItemsIntoGrid();
    st.FormOpen[FormSelectItem] = true;
}

frmSelectItem::~frmSelectItem() { state().FormOpen[FormSelectItem] = false; }

void frmSelectItem::DispLoadItemsIntoGrid()
{
    filling_ = true;
    const QVector<link::LoadItemSelection::Row> rows = selection_.rowsOfGroup(cboKinds->currentData().toInt());
    grdMMC->clearContents();
    grdMMC->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const auto &row = rows.at(r);
        grdMMC->setItem(r, 0, new QTableWidgetItem(QString::number(row.index)));
        auto *number = new QTableWidgetItem(QString::number(row.number));
        number->setTextAlignment(Qt::AlignCenter);
        grdMMC->setItem(r, 1, number);
        grdMMC->setItem(r, 2, new QTableWidgetItem(row.title));
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(row.selected ? Qt::Checked : Qt::Unchecked);
        grdMMC->setItem(r, 3, mark);
    }
    filling_ = false;
}

void frmSelectItem::cmdButton_Click(int index)
{
    hide();
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
    link::RunLoadItems(index == 0, selection_, [] { return freshLoadWindow(false); }, runVerify);
}

void ShowSelectItemWindow()
{
    frmSelectItem window(mainWidget());
    window.exec();
}

void ShowCompareWindow()
{
    auto *window = new frmCompare;
    if (window->nothingToShow()) {
        delete window;
        ShowSelectItemWindow();
        return;
    }
    window->show();
}

} // namespace dravin::app
