// Every message layout against the template table it fills: the columns the
// record carries must be the table's columns, a word must land in a column
// that holds a word, a text in a text column wide enough.  A mismatch loses
// bytes on a download and upload: a short table drops the record's tail, a
// byte column turns a word above 255 into something else.
#include "core/state.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/storetable.h"
#include "transfer/tablelayouts.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

// Columns a table holds that its message does not carry at the site: the
// device of the port map (completed from the card map), the columns of 601
// that other versions carry, the short form of 604 on kinds 17 and 18, the
// tool's own columns of 8362.
bool notCarried(int16_t table, int column, int kind)
{
    switch (table) {
    case 724: return column == 1;
    case 601: return column == 58 || column == 60;
    case 604: return (kind == 17 || kind == 18) && column >= 6;
    case 8362: return column >= 128;
    case 805: return column >= 78;   // the last two options of the files, not on the link
    default: return false;
    }
}

// A column kept in another kind than its run on purpose: the pass code byte
// of the system information record is kept as its decimal text.
bool keptOtherwise(int16_t table, int column) { return table == 20000 && column == 4; }

// Tables whose message only ever comes from the exchange (the dump pages):
// their upload layout is never used.
bool neverUploaded(int16_t table) { return table == 990 || table == 9901; }

QString describe(RunKind k)
{
    switch (k) {
    case RunKind::Byte: return QStringLiteral("byte");
    case RunKind::Word: return QStringLiteral("word");
    case RunKind::Text: return QStringLiteral("text");
    case RunKind::Character: return QStringLiteral("character");
    }
    return {};
}

// What is wrong with a field for one column of a run, empty when it fits.
QString misfit(const db::FieldDef &f, const LayoutRun &run)
{
    using db::FieldType;
    switch (run.kind) {
    case RunKind::Byte:
        if (f.type == FieldType::Byte || f.type == FieldType::Integer || f.type == FieldType::Long)
            return {};
        break;
    case RunKind::Word:
        if (f.type == FieldType::Integer || f.type == FieldType::Long)
            return {};
        break;
    case RunKind::Text:
        if ((f.type == FieldType::Text && f.size >= run.bytes) || f.type == FieldType::Memo)
            return {};
        break;
    case RunKind::Character:
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            return {};
        break;
    }
    return QStringLiteral("%1 run of %2 bytes in column %3 of type %4 (%5)")
        .arg(describe(run.kind)).arg(run.bytes).arg(f.name).arg(f.declaredType()).arg(f.size);
}

// The mismatches of one layout against its table, one line each.
QStringList compare(int16_t table, int kind, const db::TableDef &def, const QVector<LayoutRun> &runs,
                    bool generic, const MsgLayout &layout)
{
    QStringList problems;
    QSet<int> covered;
    for (const LayoutRun &run : runs) {
        for (int i = 0; i < run.columns(); ++i) {
            const int c = run.firstColumn + i;
            covered.insert(c);
            if (c >= def.fields.size()) {
                problems << QStringLiteral("column %1 is carried but the table has %2 columns").arg(c).arg(def.fields.size());
                break;
            }
            const QString m = misfit(def.fields[c], run);
            if (!m.isEmpty() && !keptOtherwise(table, c))
                problems << m;
        }
    }
    for (int c = 0; c < def.fields.size(); ++c) {
        if (covered.contains(c) || notCarried(table, c, kind))
            continue;
        // A generic field of size 0 is deliberately not carried.
        if (generic && c < layout.fieldCount && layout.fieldSize(c) <= 0)
            continue;
        problems << QStringLiteral("column %1 (%2) is not carried").arg(c).arg(def.fields[c].name);
    }
    return problems;
}

TEST(LayoutsAgainstTables, EveryMessageLayoutFitsTheTemplateTableItFills)
{
    app::ScopedState st;
    const QDir built(test::builtDbDir());
    st->SheetInfoDb = db::Database::open(built.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    auto tmpl = db::Database::open(built.filePath(QStringLiteral("morvikplus.mdb")), db::Database::OpenMode::ReadOnly);
    st->CountryCode = 1;
    st->DbVersion = 375;   // the template's schema

    QList<int16_t> messages;
    {
        auto rs = st->SheetInfoDb->openRecordset(QStringLiteral("SELECT DISTINCT msg_id FROM db_info ORDER BY msg_id"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            messages << static_cast<int16_t>(rs->value(0).toInt());
    }
    int compared = 0;
    for (const int16_t kind : {int16_t(38), int16_t(1), int16_t(17)}) {
        st->SystemKind = kind;
        for (const int16_t msgId : messages) {
            const std::optional<MsgLayout> layout = FindMsgLayout(msgId);
            if (!layout)
                continue;
            const int16_t table = layout->mmcNo;
            const std::optional<db::TableDef> def = tmpl->tableDef(QString::number(table));
            if (!def)
                continue;   // no template table yet: nothing to compare
            for (const Direction dir : {Direction::Download, Direction::Upload}) {
                if (dir == Direction::Upload && neverUploaded(table))
                    continue;
                const LayoutSite site{st->DbVersion, kind};
                const bool generic = !FixedLayoutOf(table, *layout, site, dir);
                const QStringList problems = compare(table, kind, *def, RecordRunsOf(table, *layout, site, dir), generic, *layout);
                ++compared;
                EXPECT_TRUE(problems.isEmpty())
                    << "message " << msgId << " table " << table << " kind " << kind
                    << (dir == Direction::Upload ? " upload" : " download") << ":\n  "
                    << problems.join(QStringLiteral("\n  ")).toStdString();
            }
        }
    }
    EXPECT_GT(compared, 100);
}

} // namespace
