#include "core/programlist.h"

#include "core/hooks.h"
#include "core/language.h"
#include "platform/settings/numeric.h"

#include <array>

namespace dravin::app {

namespace {

db::Database &requireDb(const std::unique_ptr<db::Database> &database, const char *what)
{
    if (!database || !database->isOpen())
        throw db::DbError(3420, QStringLiteral("The %1 is not open.").arg(QLatin1String(what)));
    return *database;
}

int intOf(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

// Appends the current row of `rs` when it applies to the site and carries
// the list kind.  Every qualifying row is listed: an entry's position is a
// full int, so the list has no fixed size.
void appendIfQualifies(db::Recordset &rs, uint8_t kind, QVector<MmcListEntry> &list, int &counter)
{
    const QString country = rs.text(QStringLiteral("country")).trimmed();
    const QString system = rs.text(QStringLiteral("System")).trimmed();
    const QString version = rs.text(QStringLiteral("Version")).trimmed();
    const int flag = intOf(rs.value(QStringLiteral("flag")));
    if (!IsValidForSystem(country, system, version) || (flag & kind) != kind)
        return;
    MmcListEntry e;
    e.index = counter;
    e.msg_id = static_cast<int16_t>(intOf(rs.value(QStringLiteral("msg_id"))));
    e.mmc_no = static_cast<int16_t>(intOf(rs.value(QStringLiteral("mmc_no"))));
    e.mmc_group = static_cast<uint8_t>(intOf(rs.value(QStringLiteral("mmc_group"))));
    e.string_id = static_cast<int16_t>(intOf(rs.value(QStringLiteral("string_id"))));
    e.text = GetLangText(e.string_id);
    e.flag16 = (flag & 16) ? 1 : 0;
    e.selected = 255;
    // The list starts as one blank entry, which the first program replaces.
    if (counter < list.size())
        list[counter] = e;
    else
        list.append(e);
    ++counter;
}

// A program number as the beginning of a like pattern: the number's own
// characters match only themselves.
QString prefixPattern(const QString &number)
{
    QString p;
    for (QChar c : number) {
        if (c == u'%' || c == u'_' || c == u'\\')
            p += u'\\';
        p += c;
    }
    return p + u'%';
}

} // namespace

void MakeMmcList(uint8_t kind, QVector<MmcListEntry> &list)
{
    State &s = state();
    int counter = 0;
    list = QVector<MmcListEntry>(1);

    if (s.UserMode == SUPER) {
        db::Database &layout = requireDb(s.SheetInfoDb, "layout database");
        s.SqlText = QStringLiteral("SELECT * FROM TREE_TEXT ORDER BY mmc_name");
        auto rs = layout.openRecordset(s.SqlText);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            appendIfQualifies(*rs, kind, list, counter);
        return;
    }

    if (kind != ListSheets) {
        // The ADMIN user is offered for dump, upload and download exactly the
        // programs of the sheet list.
        list = s.MmcList;
        return;
    }

    db::Database &program = requireDb(s.ProgramDb, "program database");
    db::Database &layout = requireDb(s.SheetInfoDb, "layout database");
    s.SqlText = QStringLiteral("SELECT * FROM 802 WHERE tenant1 = 1 ORDER BY mmc_no");
    auto offered = program.openRecordset(s.SqlText);
    for (offered->moveFirst(); !offered->eof(); offered->moveNext()) {
        const QString number = offered->value(0).toString().trimmed();
        // A row without a program number offers nothing (an empty prefix
        // would offer every program to the restricted user).
        if (number.isEmpty())
            continue;
        // The number is bound as a value: a prefix match, as "like '102*'".
        s.SqlText = QStringLiteral("SELECT * FROM TREE_TEXT WHERE mmc_name LIKE ? ESCAPE '\\'");
        auto rows = layout.openRecordset(s.SqlText, {prefixPattern(number)});
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            appendIfQualifies(*rows, kind, list, counter);
    }
}

QString GroupKey(int mmcGroup)
{
    static const std::array<const char *, 9> keys = {"", "st", "tr", "co", "sy", "gr", "on", "ht", "da"};
    if (mmcGroup < 1 || mmcGroup > 8)
        return {};
    return QString::fromLatin1(keys[static_cast<size_t>(mmcGroup)]);
}

QVector<TreeNode> BuildMmcTree(const QVector<MmcListEntry> &list, bool byGroup, bool onLine, int16_t systemKind)
{
    QVector<TreeNode> nodes;
    QStringList tops;   // top-level keys added so far
    auto addTop = [&](const QString &key, const QString &caption) {
        if (tops.contains(key))
            return;
        tops.append(key);
        nodes.append({key, QString(), caption});
    };

    int range = 0;   // range of the entry before (0: none yet)
    for (const MmcListEntry &e : list) {
        if (e.mmc_group == 6)
            continue;
        const QString groupKey = GroupKey(e.mmc_group);
        if (byGroup) {
            if (groupKey.isEmpty())
                continue;
            addTop(groupKey, GetLangText(static_cast<int16_t>(6001 + e.mmc_group)));
            nodes.append({groupKey + QString::number(e.index), groupKey, e.text});
            continue;
        }
        if (e.mmc_no == 999 && systemKind == 38)
            continue;
        const double number = NumericValue(e.text.left(3));
        if (number >= 100 && number <= 999)
            range = static_cast<int>(number) / 100;
        if (range == 0 || groupKey.isEmpty())
            continue;
        const QString rangeKey = QStringLiteral("MMC%1").arg(range * 100);
        addTop(rangeKey, QStringLiteral("%1...").arg(range * 100));
        nodes.append({groupKey + QString::number(e.index), rangeKey, e.text});
    }

    if (onLine) {
        const QString on = QStringLiteral("on");
        for (const MmcListEntry &e : list) {
            if (e.mmc_group != 6)
                continue;
            addTop(on, GetLangText(6007));
            nodes.append({on + QString::number(e.index), on, e.text});
        }
    }
    return nodes;
}

QString TreeModeCaption(bool byGroup) { return GetLangText(byGroup ? 6000 : 6001); }

void TreeNodeClicked(const QString &key)
{
    // A program node's key is a two-letter group key followed by the entry's
    // position; group and range nodes ("st", "MMC100") have no such tail.
    if (key.size() < 3 || !key.at(0).isLetter() || !key.at(1).isLetter())
        return;
    for (int i = 2; i < key.size(); ++i)
        if (!key.at(i).isDigit())
            return;
    state().SelectedMmc = key.mid(2);
}

TreeOpen TreeOpenAction()
{
    const State &s = state();
    const QString &sel = s.SelectedMmc;
    if (sel.isEmpty())
        return TreeOpen::Nothing;
    const double v = NumericValue(sel);
    if (v < 0 || v >= s.MmcList.size())
        return TreeOpen::Nothing;
    const int position = static_cast<int>(v);
    if (position >= s.MmcList.size())
        return TreeOpen::Nothing;
    if (s.MmcList[position].mmc_no == 9901 && s.DbVersion >= 300)
        return TreeOpen::TraceWindow;
    return TreeOpen::Sheet;
}

TreeOpen TreeDoubleClicked()
{
    const TreeOpen action = TreeOpenAction();
    if (action == TreeOpen::TraceWindow) {
        if (mainHooks().ShowTraceWindow)
            mainHooks().ShowTraceWindow();
    } else if (action == TreeOpen::Sheet) {
        OpenMmcSheet();
    }
    return action;
}

} // namespace dravin::app
