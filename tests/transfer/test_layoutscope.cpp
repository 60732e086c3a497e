// Message layouts read once for a whole run: inside a MsgLayoutScope every
// message id gets the layout a look-up of its own would give (the first row
// of db_info, in the table's order, that applies to the site), also for ids
// with several rows or none, and after the site changes within the scope.
#include "core/state.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/storetable.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

QString describe(const std::optional<MsgLayout> &l)
{
    if (!l)
        return QStringLiteral("none");
    QStringList sizes;
    for (int s : l->fieldSizes)
        sizes << QString::number(s);
    return QStringLiteral("id %1 table %2 fields %3 size %4 [%5]")
        .arg(l->msgId)
        .arg(l->mmcNo)
        .arg(l->fieldCount)
        .arg(l->recordSize)
        .arg(sizes.join(u','));
}

TEST(LayoutScope, ARunGetsTheLayoutsASingleLookUpGives)
{
    app::ScopedState st;
    st->SheetInfoDb = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("SheetInfo.mdb")),
                                         db::Database::OpenMode::ReadOnly);
    QList<int16_t> ids;
    int repeated = 0;
    {
        auto rs = st->SheetInfoDb->openRecordset(
            QStringLiteral("SELECT msg_id, count(*) FROM db_info GROUP BY msg_id ORDER BY msg_id"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            ids << static_cast<int16_t>(rs->value(0).toInt());
            repeated += rs->value(1).toInt() > 1 ? 1 : 0;
        }
    }
    // Ids with several rows are where the choice of row matters.
    ASSERT_GT(repeated, 0);
    ids << int16_t(-7) << int16_t(32000);   // no row at all

    struct Site {
        int16_t country, kind, version;
    };
    const Site sites[] = {{1, 38, 375}, {1, 1, 214}, {1, 17, 300}, {0, 30, 375}, {1, 38, 100}};
    const auto singleLookUps = [&] {
        QStringList out;
        for (int16_t id : ids)
            out << describe(FindMsgLayout(id));
        return out;
    };

    for (const Site &site : sites) {
        st->CountryCode = site.country;
        st->SystemKind = site.kind;
        st->DbVersion = site.version;
        const QStringList expected = singleLookUps();
        MsgLayoutScope scope;
        // Twice: the second pass answers from memory.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(singleLookUps(), expected) << "kind " << site.kind << " version " << site.version << " pass " << pass;
    }

    // The site changes while a scope lives: the layouts follow it.
    MsgLayoutScope scope;
    st->CountryCode = 1;
    st->SystemKind = 38;
    st->DbVersion = 375;
    const QStringList of38 = singleLookUps();
    st->SystemKind = 1;
    st->DbVersion = 214;
    const QStringList of1 = singleLookUps();
    {
        MsgLayoutScope outer;
        st->SystemKind = 38;
        st->DbVersion = 375;
        EXPECT_EQ(singleLookUps(), of38);
        st->SystemKind = 1;
        st->DbVersion = 214;
        EXPECT_EQ(singleLookUps(), of1);
    }
    EXPECT_NE(of38, of1);
}

} // namespace
