// The main window's state machine and the program tree.
#include "app/mdiDravin.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/maincommands.h"
#include "core/programlist.h"
#include "core/state.h"
#include "files/siteguard.h"
#include "files/versionup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "sheetwindow/opener.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace dravin::app {

void mdiDravin::SetMainMode(int mode)
{
    closeChildrenIfAny();
    applyControls(MainModeControls(mode, state().UserMode, state().SystemKind));
    try {
        if (!enterState(mode)) {
            // The version-up has told the user why; the tool is left with
            // no file open.
            SetMainMode(ModeFileClosed);
            return;
        }
    } catch (const db::DbError &e) {
        // A failing database step ends the change where it stands, and
        // says why.
        dialogs::MsgBox(DbErrorText(e), dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt,
                        window());
        return;
    }
    showStatusTexts(mode);
}

void mdiDravin::showStatusTexts(int mode)
{
    if (const auto texts = MainStatusTexts(mode))
        for (size_t i = 0; i < texts->size(); ++i)
            panels_[i]->setText((*texts)[i]);
}

void mdiDravin::GoOnInCopy(const QString &previous)
{
    // The state stays the file open off line.  Entering it again would
    // close a sheet kept open with its edits: then only the status bar
    // changes, to the copy's name.
    if (sheet::SheetsFollowCopy(previous))
        showStatusTexts(ModeFileOpen);
    else
        SetMainMode(ModeFileOpen);
}

void mdiDravin::applyControls(const std::map<MainControl, ControlSetting> &controls)
{
    for (const auto &[control, setting] : controls) {
        if (control == MainControl::TreePane) {
            if (setting.enabled)
                picForm_->setEnabled(*setting.enabled);
            continue;
        }
        QAction *a = controlAction(control);
        if (!a)
            continue;
        if (setting.enabled) {
            a->setEnabled(*setting.enabled);
            // An entry that heads a menu (Select Language, Card
            // Configuration, Report) follows its menu's own state: a menu
            // left enabled would enable its entry again whenever the main
            // window is enabled after a wait or a modal window.
            if (QMenu *menu = a->menu())
                menu->setEnabled(*setting.enabled);
        }
        // Entries hidden at design stay hidden.
        if (setting.visible && !a->property("hiddenAtDesign").toBool())
            a->setVisible(*setting.visible);
    }
}

bool mdiDravin::enterState(int mode)
{
    State &s = state();
    switch (mode) {
    case ModeStart:
    case ModeFileClosed:
        tickLanguage(s.LangIndex);
        tvTreeView_->clear();
        s.OnLine = false;
        s.SelectedMmc.clear();
        if (mainHooks().EnableLockOutTimer)
            mainHooks().EnableLockOutTimer(false);
        if (mode == ModeFileClosed)
            s.ProgramDb.reset();
        break;
    case ModeFileOpen:
        s.OnLine = false;
        s.DbVersion = s.SourceVersion;
        if (s.UserMode == SUPER) {
            // The file is closed while an older one is brought to the
            // current schema, then opened again.
            s.ProgramDb.reset();
            if (!files::BringUpOpenFile(s.DbVersion))
                return false;
            s.ProgramDb = files::OpenSiteFile(s.DbFilePath);
        } else if (!files::BringUpOpenFile(s.DbVersion)) {
            // A file the version-up refused is not used as it is.
            s.ProgramDb.reset();
            return false;
        }
        break;
    case ModeOnLine:
        s.OnLine = true;
        files::SetDbVersion();
        break;
    default:
        break;
    }
    return true;
}

void mdiDravin::SetTreeDisplay()
{
    State &s = state();
    lblMode_->setText(TreeModeCaption(s.TreeByGroup));
    MakeMmcTree();
    fitPaneToTree();
    settings::set(QStringLiteral("FORMDEF"), QStringLiteral("MENUDISPLAY"),
                  s.TreeByGroup ? QStringLiteral("1") : QStringLiteral("0"));
    if (picForm_->isHidden())
        picForm_->show();
}

void mdiDravin::fitPaneToTree()
{
    // The first tree shown widens the pane for the programs' names, within
    // the pane's limits; later the pane keeps the width the user gave it.
    if (paneFitted_ || tvTreeView_->topLevelItemCount() == 0)
        return;
    paneFitted_ = true;
    const QFontMetrics fm(tvTreeView_->font());
    int widest = 0;
    for (QTreeWidgetItemIterator it(tvTreeView_); *it; ++it) {
        int depth = 1;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        widest = std::max(widest, fm.horizontalAdvance((*it)->text(0)) + depth * tvTreeView_->indentation());
    }
    // The tree's frame, its vertical scroll bar, the splitter and a margin.
    const int extra = 2 * tvTreeView_->frameWidth() + tvTreeView_->verticalScrollBar()->sizeHint().width() + 6 + 12;
    const int wanted = (widest + extra) * 15;
    if (wanted > paneTwips_)
        setPaneWidthTwips(std::min(wanted, kPaneMaxTwips));
}

void mdiDravin::MakeMmcTree()
{
    const State &s = state();
    const QSignalBlocker block(tvTreeView_);
    tvTreeView_->clear();
    QHash<QString, QTreeWidgetItem *> items;
    for (const TreeNode &node : BuildMmcTree(s.MmcList, s.TreeByGroup, s.OnLine, s.SystemKind)) {
        if (items.contains(node.key))
            continue;   // a key that stands already: the node is skipped
        QTreeWidgetItem *item;
        if (node.parentKey.isEmpty()) {
            item = new QTreeWidgetItem(tvTreeView_);
        } else {
            QTreeWidgetItem *parent = items.value(node.parentKey);
            if (!parent)
                continue;
            item = new QTreeWidgetItem(parent);
        }
        item->setText(0, node.caption);
        item->setData(0, Qt::UserRole, node.key);
        items.insert(node.key, item);
    }
}

} // namespace dravin::app
