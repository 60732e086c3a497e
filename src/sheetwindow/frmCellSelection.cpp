#include "sheetwindow/frmCellSelection.h"

#include "sheet/edit/edithooks.h"
#include "sheetwindow/frmDuplicate.h"
#include "sheetwindow/opener.h"

#include "core/language.h"
#include "core/state.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace dravin::sheet {

PickKey PickListKeyAction(int charCode)
{
    switch (charCode) {
    case 33: case 34: case 35: case 36: case 38: case 40:
        return PickKey::ToList;
    case 13: case 32:
        return PickKey::Pick;
    default:
        break;
    }
    if (charCode >= '0' && charCode <= '9')
        return PickKey::ToList;
    return PickKey::Close;
}

frmCellSelection::frmCellSelection(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCellSelection"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(app::GetLangText(160));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstCellItem"));
    layout->addWidget(list_);
    // 2310 x 2475 twips at 15 twips a pixel.
    resize(154, 165);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
}

void frmCellSelection::setEntries(const QStringList &entries)
{
    list_->clear();
    list_->addItems(entries);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

bool frmCellSelection::eventFilter(QObject *watched, QEvent *e)
{
    // Key preview: the window sees every typed character before the list.
    if (watched == list_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        int code = 0;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            code = 13;
        else if (k->key() == Qt::Key_Escape)
            code = 27;
        else if (!k->text().isEmpty())
            code = k->text().at(0).unicode();
        if (code == 0)
            return false;   // arrows, page keys: the list's own
        switch (PickListKeyAction(code)) {
        case PickKey::ToList:
            return false;
        case PickKey::Pick:
            pick();
            return true;
        case PickKey::Close:
            closeWithoutChoice();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

bool frmCellSelection::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate && isVisible() && !done_)
        closeWithoutChoice();
    else if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape) {
            closeWithoutChoice();
            return true;
        }
    }
    return QDialog::event(e);
}

void frmCellSelection::pick()
{
    if (QListWidgetItem *item = list_->currentItem())
        app::state().PickedValue = item->text();
    done_ = true;
    accept();
}

void frmCellSelection::closeWithoutChoice()
{
    done_ = true;
    reject();
}

QString ShowPickListWindow(const QStringList &entries, QWidget *parent)
{
    frmCellSelection w(parent);
    w.setEntries(entries);
    // Beside the sheet, a little below its top (1500 twips: 100 pixels).
    if (parent) {
        const QPoint topLeft = parent->mapToGlobal(QPoint(0, 0));
        w.move(topLeft.x() + 100, topLeft.y() + 100);
    }
    app::state().PickedValue.clear();
    w.exec();
    return app::state().PickedValue;
}

void InstallEditWindows()
{
    EditHooks &real = editWindows();
    real.pickList = [](const QStringList &entries, QWidget *parent) { return ShowPickListWindow(entries, parent); };
    real.duplicates = [](DuplicateList &list, const PortMap &map, QWidget *parent) {
        return ShowDuplicateWindow(list, map, parent);
    };
}

} // namespace dravin::sheet
