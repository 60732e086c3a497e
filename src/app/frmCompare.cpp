#include "app/frmCompare.h"

#include "core/language.h"
#include "core/state.h"
#include "app/frmSelectItem.h"
#include "link/online.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace dravin::app {

namespace {

int px(int twips) { return twips / 15; }

void fill(QTableWidget *grid, const QVector<transfer::ConfigDifference> &rows, int rowsWhenEmpty)
{
    grid->setRowCount(rows.isEmpty() ? rowsWhenEmpty : int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{rows.at(r).place, rows.at(r).exchange, rows.at(r).file};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
}

QTableWidget *makeGrid(QWidget *parent, int placeText, int sideText, int firstWidth)
{
    auto *grid = new QTableWidget(parent);
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({GetLangText(static_cast<int16_t>(placeText)),
                                     GetLangText(static_cast<int16_t>(sideText)) + QStringLiteral("\n") + GetLangText(352),
                                     GetLangText(9144)});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidth(0, px(firstWidth));
    grid->setColumnWidth(1, px(1700));
    grid->setColumnWidth(2, px(1700));
    return grid;
}

} // namespace

frmCompare::frmCompare() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    State &st = state();
    setObjectName(QStringLiteral("frmCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(GetLangText(200));
    try {
        auto work = db::Database::open(link::WorkDbPath(), db::Database::OpenMode::ReadOnly);
        if (st.ProgramDb)
            comparison_ = transfer::CompareConfiguration(*work, *st.ProgramDb, st.SystemKind, GetLangText(10000));
    } catch (const db::DbError &) {
        // Without the exchange's maps nothing is compared: the upload goes on.
    }
    grdCard = makeGrid(this, 8384, 9143, 1200);
    grdCard->setGeometry(0, px(30), px(4905), px(1995));
    fill(grdCard, comparison_.cards, comparison_.cardCountsDiffer ? 36 : 0);
    grdPort = makeGrid(this, 8382, 9145, 900);
    grdPort->setGeometry(0, px(2100), px(4905), px(3675));
    fill(grdPort, comparison_.ports, 0);
    // The warning lines one below the other, each as high as its wrapped
    // text needs in the font in use (at least its designed height), so that
    // no line is cut; the buttons and the window's height follow them.
    const int heights[4] = {375, 525, 255, 255};
    int top = px(6060);
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(GetLangText(static_cast<int16_t>(201 + i)), this);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("background: rgb(255,255,192); color: rgb(255,0,0)"));
        label->ensurePolished();
        const int height = qMax(px(heights[i]), label->heightForWidth(px(4695)));
        label->setGeometry(px(90), top, px(4695), height);
        top += height;
    }
    cmdOk = new QPushButton(GetLangText(205), this);
    cmdClose = new QPushButton(GetLangText(206), this);
    const int buttonTop = qMax(px(7500), top + px(105));
    const int buttonHeight = qMax(px(405), cmdOk->sizeHint().height());
    cmdOk->setGeometry(px(450), buttonTop, px(1065), buttonHeight);
    cmdClose->setGeometry(px(3360), buttonTop, px(1065), buttonHeight);
    setFixedSize(px(4920), buttonTop + buttonHeight + px(45));
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdButton_Click(0); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdButton_Click(1); });
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    st.FormOpen[FormCompare] = true;
    st.FormTable[FormCompare] = this;
}

frmCompare::~frmCompare()
{
    State &st = state();
    st.FormOpen[FormCompare] = false;
    if (st.FormTable[FormCompare] == this)
        st.FormTable[FormCompare] = nullptr;
}

void frmCompare::cmdButton_Click(int index)
{
    close();
    if (index == 0) {
        ShowSelectItemWindow();
        return;
    }
    State &st = state();
    st.TransferMode = 0;
    link::ReopenWorkDb();
}

} // namespace dravin::app
