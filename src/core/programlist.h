// The program list: which programs the user may work with, in the order the
// tool offers them, built from the layout database's tree_text for the site
// and the user mode; and the program tree shown from it, as plain nodes that
// the main window puts into its tree view.
#pragma once

#include "core/state.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace dravin::app {

// List kinds: the flag bit of tree_text that puts a program into the list.
enum MmcListKind : uint8_t {
    ListSheets = 1,     // MmcList and the tree
    ListDump = 2,       // the text dump window
    ListUpload = 4,     // upload items
    ListDownload = 8,   // download items
};

// Rebuilds `list` from scratch for the list kind.  SUPER: every applicable
// tree_text row whose flag carries the kind, in mmc_name order.  ADMIN, kind
// 1: the rows whose mmc_name begins with a program number of table 802
// (tenant1 = 1) of the program database; kinds 2, 4 and 8: a copy of MmcList.
// No row qualifies: one blank entry.  Every qualifying row is listed, however
// many there are.  A database error throws
// db::DbError with the entries built so far in `list`.
void MakeMmcList(uint8_t kind, QVector<MmcListEntry> &list);

// Node key of a function group ("st", "tr", ...), empty for a group outside 1-8.
QString GroupKey(int mmcGroup);

// One node of the program tree.  Top-level nodes have an empty parent.
struct TreeNode {
    QString key;
    QString parentKey;
    QString caption;
};

// The nodes of the tree for MmcList in order (parents before children):
// by function group (`byGroup`) or by number range, and the on-line group
// last when `onLine`.  Entries without a usable group, and in the range
// layout entries before the first title that gives a range, are left out.
QVector<TreeNode> BuildMmcTree(const QVector<MmcListEntry> &list, bool byGroup, bool onLine, int16_t systemKind);

// The caption of lblMode for the layout.
QString TreeModeCaption(bool byGroup);

// A click on a node: a program node's key (group key and list position)
// puts its position into SelectedMmc; other keys leave it.
void TreeNodeClicked(const QString &key);

// What a double-click or Enter on the tree does with SelectedMmc.
enum class TreeOpen { Nothing, Sheet, TraceWindow };
TreeOpen TreeOpenAction();
// Runs it: the sheet opener or the memory and trace dump window.
TreeOpen TreeDoubleClicked();

} // namespace dravin::app
