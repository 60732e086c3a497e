#include "app/frmData.h"

#include "core/state.h"
#include "link/online.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/comparequeries.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QKeyEvent>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>

namespace dravin::app {

namespace {

int px(int twips) { return twips / 15; }

QPointer<frmData> &openViewer()
{
    static QPointer<frmData> viewer;
    return viewer;
}

} // namespace

frmData *frmData::open(int16_t tableNo, QWidget *opener)
{
    if (openViewer())
        delete openViewer().data();
    auto *viewer = new frmData(tableNo, opener);
    openViewer() = viewer;
    return viewer;
}

frmData::frmData(int16_t tableNo, QWidget *opener)
    : QWidget(nullptr, Qt::Window), DiffTableNo(tableNo), opener_(opener)
{
    setObjectName(QStringLiteral("frmData"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Table : %1").arg(tableNo));
    setMinimumSize(px(14010), px(5385));
    const State &st = state();
    txtFileName = new QLineEdit(st.DbFilePath, this);
    txtFileName2 = new QLineEdit(link::WorkDbPath(), this);
    for (QLineEdit *t : {txtFileName, txtFileName2})
        t->setReadOnly(true);
    txtFileName->setGeometry(px(2280), px(120), px(4695), px(270));
    txtFileName2->setGeometry(px(7080), px(120), px(4695), px(270));

    const auto arrow = [this](Qt::ArrowType type, int g, transfer::SearchDirection d) {
        auto *b = new QToolButton(this);
        b->setArrowType(type);
        b->resize(px(255), px(255));
        connect(b, &QToolButton::clicked, this, [this, g, d] { search(g, d); });
        return b;
    };
    const int lefts[2] = {px(1680), px(12120)};
    for (int g = 0; g < 2; ++g) {
        picUp[g] = arrow(Qt::UpArrow, g, transfer::SearchDirection::Up);
        picDown[g] = arrow(Qt::DownArrow, g, transfer::SearchDirection::Down);
        picLeft[g] = arrow(Qt::LeftArrow, g, transfer::SearchDirection::Left);
        picRight[g] = arrow(Qt::RightArrow, g, transfer::SearchDirection::Right);
        picUp[g]->move(lefts[g], px(120));
        picLeft[g]->move(lefts[g] - px(240), px(360));
        picRight[g]->move(lefts[g] + px(240), px(360));
        picDown[g]->move(lefts[g], px(600));
        auto *frame = new QGroupBox(QStringLiteral("< Search Option >"), this);
        frame->setObjectName(QStringLiteral("frmSearch%1").arg(g));
        frame->setGeometry(g == 0 ? px(120) : px(11880), px(1080), px(2055), px(1335));
        chkAdd[g] = new QCheckBox(QStringLiteral("Added"), frame);
        chkAdd[g]->setGeometry(px(240), px(240), px(1095), px(495));
        chkModify[g] = new QCheckBox(QStringLiteral("Modified"), frame);
        chkModify[g]->setGeometry(px(240), px(720), px(1095), px(495));
        auto *red = new QWidget(frame);
        red->setGeometry(px(1440), px(360), px(255), px(255));
        red->setStyleSheet(QStringLiteral("background: rgb(255,170,170)"));
        auto *blue = new QWidget(frame);
        blue->setGeometry(px(1440), px(840), px(255), px(255));
        blue->setStyleSheet(QStringLiteral("background: rgb(187,187,255)"));
        gridData[g] = new QTableWidget(this);
        gridData[g]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        gridData[g]->setGeometry(g == 0 ? px(2280) : px(7080), px(480), px(4695), px(4815));
    }

    // Both sides with the ordered query of the work database's table.
    QString sql;
    try {
        auto work = db::Database::open(link::WorkDbPath(), db::Database::OpenMode::ReadOnly);
        sql = transfer::MakeSQL(*work, tableNo);
    } catch (const db::DbError &) {
    }
    transfer::LoadTableToGrid(sides_[0], st.DbFilePath, sql);
    transfer::LoadTableToGrid(sides_[1], link::WorkDbPath(), sql);
    transfer::CompareGrids(tableNo, sides_[0], sides_[1]);
    fillGrid(0);
    fillGrid(1);
    for (int g = 0; g < 2; ++g) {
        chkAdd[g]->setChecked(true);
        chkModify[g]->setChecked(true);
    }
    resize(px(14010), px(5385));
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmData::~frmData()
{
    if (opener_)
        opener_->setEnabled(true);
}

void frmData::fillGrid(int g)
{
    const transfer::DiffGrid &d = sides_[g];
    QTableWidget *grid = gridData[g];
    if (!d.present) {
        grid->setColumnCount(0);
        grid->setRowCount(0);
        return;
    }
    grid->setColumnCount(d.columnCount());
    grid->setHorizontalHeaderLabels(d.headers);
    grid->setRowCount(d.rowCount());
    grid->verticalHeader()->setDefaultSectionSize(px(255));
    for (int c = 0; c < d.columnCount(); ++c)
        grid->setColumnWidth(c, px(1000));
    const bool compared = !d.marks.isEmpty();
    for (int r = 0; r < d.rowCount(); ++r) {
        for (int c = 0; c < d.columnCount(); ++c) {
            auto *item = new QTableWidgetItem(d.rows.at(r).value(c));
            if (compared) {
                switch (d.mark(r, c)) {
                case transfer::MarkAdded: item->setBackground(kAddedColor); break;
                case transfer::MarkModified: item->setBackground(kModifiedColor); break;
                default: item->setBackground(Qt::white); break;
                }
            }
            grid->setItem(r, c, item);
        }
    }
    if (d.rowCount() > 0 && d.columnCount() > 0)
        grid->setCurrentCell(0, 0);
}

void frmData::search(int g, transfer::SearchDirection direction)
{
    const transfer::DiffGrid &d = sides_[g];
    if (sides_[0].marks.isEmpty() || sides_[1].marks.isEmpty())
        return;
    using namespace dialogs;
    if (!chkAdd[g]->isChecked() && !chkModify[g]->isChecked()) {
        MsgBox(QStringLiteral("Select Search Option"), Icon::None, Buttons::Ok);
        return;
    }
    QTableWidget *grid = gridData[g];
    int row = qMax(0, grid->currentRow()), col = qMax(0, grid->currentColumn());
    if (!transfer::FindMark(d, direction, chkAdd[g]->isChecked(), chkModify[g]->isChecked(), row, col)) {
        MsgBox(QStringLiteral("Can't Find the Result"), Icon::None, Buttons::Ok);
        return;
    }
    grid->setCurrentCell(row, col);
    grid->scrollToItem(grid->item(row, col));
}

void frmData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int d = (width() - px(14010)) / 2;
    gridData[0]->resize(px(4695) + d, height() - px(570));
    txtFileName->resize(px(4695) + d, txtFileName->height());
    gridData[1]->setGeometry(px(7080) + d, px(480), px(4695) + d, height() - px(570));
    txtFileName2->setGeometry(px(7080) + d, px(120), px(4695) + d, txtFileName2->height());
    const int w = width();
    picUp[1]->move(w - px(1890), picUp[1]->y());
    picDown[1]->move(w - px(1890), picDown[1]->y());
    picLeft[1]->move(w - px(2130), picLeft[1]->y());
    picRight[1]->move(w - px(1650), picRight[1]->y());
    if (auto *frame = findChild<QGroupBox *>(QStringLiteral("frmSearch1")))
        frame->move(w - px(2130), frame->y());
}

void frmData::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the viewer, wherever its focus is.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dravin::app
