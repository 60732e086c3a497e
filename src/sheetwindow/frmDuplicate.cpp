#include "sheetwindow/frmDuplicate.h"

#include "core/language.h"
#include "widgets/gridview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dravin::sheet {

using app::GetLangText;

frmDuplicate::frmDuplicate(DuplicateList &list, const PortMap &map, QWidget *parent)
    : QDialog(parent), list_(list), map_(map)
{
    setObjectName(QStringLiteral("frmDuplicate"));
    setWindowTitle(GetLangText(230));
    auto *layout = new QVBoxLayout(this);
    auto *info2 = new QLabel(GetLangText(231), this);
    info2->setObjectName(QStringLiteral("lblInfo2"));
    layout->addWidget(info2);
    view_ = new grid::GridView(&data_, this);
    view_->setObjectName(QStringLiteral("grdData"));
    layout->addWidget(view_, 1);
    auto *info3 = new QLabel(GetLangText(232), this);
    info3->setObjectName(QStringLiteral("lblInfo3"));
    layout->addWidget(info3);
    auto *buttons = new QHBoxLayout;
    save_ = new QPushButton(GetLangText(233), this);
    save_->setObjectName(QStringLiteral("cmdSave"));
    cancel_ = new QPushButton(GetLangText(144), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // 4920 x 3660 twips, centred on the screen.
    resize(328, 244);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    fillGrid();
}

void frmDuplicate::fillGrid()
{
    data_.setFixedCols(0);
    data_.setFixedRows(1);
    data_.setCols(3);
    data_.setRows(1 + list_.rows.size());
    data_.setColWidth(0, 1000);
    data_.setColWidth(1, 1800);
    data_.setColWidth(2, 1300);
    for (int c = 0; c < 3; ++c)
        data_.setColAlignment(c, grid::Align::CenterCenter);
    data_.setTextMatrix(0, 0, GetLangText(8382));
    data_.setTextMatrix(0, 1, GetLangText(9001));
    data_.setTextMatrix(0, 2, list_.header);
    for (int i = 0; i < list_.rows.size(); ++i) {
        data_.setTextMatrix(i + 1, 0, QString::number(list_.rows[i].port));
        data_.setTextMatrix(i + 1, 2, list_.rows[i].number);
    }
}

void frmDuplicate::showEvent(QShowEvent *e)
{
    // The device or feature name of each listed port, as the window shows.
    FillDuplicateNames(list_, map_);
    for (int i = 0; i < list_.rows.size(); ++i)
        data_.setTextMatrix(i + 1, 1, list_.rows[i].device);
    QDialog::showEvent(e);
}

void frmDuplicate::cmdSave_Click()
{
    choice_ = DuplicateChoice::OverWrite;
    accept();
}

void frmDuplicate::cmdCancel_Click()
{
    choice_ = DuplicateChoice::Cancel;
    reject();
}

DuplicateChoice ShowDuplicateWindow(DuplicateList &list, const PortMap &map, QWidget *parent)
{
    frmDuplicate w(list, map, parent);
    w.exec();
    return w.choice();
}

} // namespace dravin::sheet
