// Tables with a record layout of their own go to the exchange and come back
// equal: each is filled, uploaded to the simulator, emptied and downloaded
// again, at every database version and system kind its layout varies with.
// Tables the template does not declare yet are made here with the column
// types their layout gives.
#include "linkfixture.h"
#include "programs/golden.h"

#include "core/programlist.h"
#include "link/upload.h"
#include "transfer/comparequeries.h"
#include "transfer/tablelayouts.h"

using namespace dravin;
using namespace dravin::test;

namespace {

struct LayoutCase {
    int16_t msgId;
    int16_t table;
    int16_t dbVersion;
    int16_t systemKind;
};
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.table << "_v" << c.dbVersion << "_k" << c.systemKind; }

class LayoutRoundTrip : public LinkFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // The runs the message carries at the case's site.
    QVector<transfer::LayoutRun> runs;
    QSet<int> carried;

    void makeTableWhenMissing(const QString &name)
    {
        if (st->ProgramDb->tableExists(name))
            return;
        int columns = 0;
        for (const auto &r : runs)
            columns = qMax(columns, r.firstColumn + r.columns());
        db::TableDef def;
        def.name = name;
        for (int c = 0; c < columns; ++c) {
            db::FieldDef f;
            f.name = QStringLiteral("c%1").arg(c);
            f.type = db::FieldType::Byte;
            for (const auto &r : runs) {
                if (c < r.firstColumn || c >= r.firstColumn + r.columns())
                    continue;
                if (r.kind == transfer::RunKind::Word)
                    f.type = db::FieldType::Integer;
                else if (r.kind != transfer::RunKind::Byte) {
                    f.type = db::FieldType::Text;
                    f.size = r.kind == transfer::RunKind::Text ? r.bytes : 1;
                }
            }
            def.fields << f;
        }
        def.primaryKey = {QStringLiteral("c0")};
        st->ProgramDb->createTable(def);
    }

    // A value for row r, column c that both the column and the field take.
    QVariant valueFor(int r, int c, const db::FieldDef &field, const transfer::LayoutRun &run)
    {
        switch (run.kind) {
        case transfer::RunKind::Word:
            if (field.type == db::FieldType::Integer)
                return r * 1000 + c * 37 - 30000 + (c % 2 ? 0 : 15);
            return (r * 7 + c * 3) % 255;
        case transfer::RunKind::Byte: return (r * 7 + c * 3) % 255;
        case transfer::RunKind::Text: return QStringLiteral("T%1 %2x").arg(r).arg(c).left(qMin(field.size, run.bytes));
        case transfer::RunKind::Character: return QString(QChar(u'A' + (r + c) % 26));
        }
        return {};
    }

    QList<QVariantList> carriedRows(const QString &name)
    {
        QList<QVariantList> out;
        for (const QVariantList &row : rows(name)) {
            QVariantList kept;
            for (int c = 0; c < row.size(); ++c)
                if (carried.contains(c))
                    kept << (row[c].typeId() == QMetaType::QString ? row[c] : QVariant(row[c].toInt()));
            out << kept;
        }
        return out;
    }
};

TEST_P(LayoutRoundTrip, UploadThenDownloadGivesTheSameRows)
{
    const LayoutCase c = GetParam();
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    dialogs->messages.clear();
    st->DbVersion = c.dbVersion;
    st->SystemKind = c.systemKind;

    const auto layout = transfer::FindMsgLayout(c.msgId);
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->mmcNo, c.table);
    const auto fixed = transfer::FixedLayoutOf(c.table, *layout, transfer::CurrentLayoutSite(),
                                               transfer::Direction::Download);
    ASSERT_TRUE(fixed.has_value());
    runs = *fixed;
    const QString name = QString::number(c.table);
    makeTableWhenMissing(name);
    const auto def = st->ProgramDb->tableDef(name);
    ASSERT_TRUE(def.has_value());
    for (const auto &r : runs)
        for (int col = r.firstColumn; col < r.firstColumn + r.columns() && col < def->fields.size(); ++col)
            carried.insert(col);
    // 724's device column is completed from the card map, not carried.
    carried.remove(c.table == 724 ? 1 : -1);

    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + name + QLatin1Char(']'));
    for (int r = 0; r < 3; ++r) {
        QStringList names, marks;
        QVariantList values;
        for (const auto &run : runs) {
            for (int col = run.firstColumn; col < run.firstColumn + run.columns() && col < def->fields.size(); ++col) {
                names << QLatin1Char('[') + def->fields[col].name + QLatin1Char(']');
                marks << QStringLiteral("?");
                values << valueFor(r, col, def->fields[col], run);
            }
        }
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                   .arg(name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               values);
    }
    const auto sent = carriedRows(name);
    ASSERT_EQ(sent.size(), 3);

    link::UploadMmcData(c.msgId, link::kPhaseSheetSave);
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + name + QLatin1Char(']'));
    ASSERT_TRUE(link::RequestMmcData(c.msgId, 255, QString()));
    EXPECT_EQ(carriedRows(name), sent);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LayoutRoundTrip,
    ::testing::Values(LayoutCase{163, 601, 300, 38}, LayoutCase{163, 601, 305, 38}, LayoutCase{163, 601, 374, 38},
                      LayoutCase{163, 601, 375, 38}, LayoutCase{151, 6000, 121, 38}, LayoutCase{151, 6000, 122, 38},
                      LayoutCase{153, 603, 375, 38}, LayoutCase{156, 604, 375, 17}, LayoutCase{156, 604, 375, 38},
                      LayoutCase{118, 724, 375, 38}, LayoutCase{268, 834, 206, 38}, LayoutCase{279, 840, 205, 38},
                      LayoutCase{279, 840, 206, 38}, LayoutCase{280, 841, 299, 38}, LayoutCase{280, 841, 300, 38},
                      LayoutCase{280, 841, 305, 38}, LayoutCase{280, 841, 306, 38}, LayoutCase{281, 8411, 375, 38},
                      LayoutCase{290, 849, 375, 38}, LayoutCase{250, 864, 375, 38}, LayoutCase{241, 899, 375, 38},
                      LayoutCase{262, 8301, 299, 38}, LayoutCase{262, 8301, 300, 38}, LayoutCase{271, 8351, 202, 38},
                      LayoutCase{271, 8351, 203, 38}, LayoutCase{273, 8361, 375, 38}, LayoutCase{274, 8362, 375, 38},
                      LayoutCase{235, 805, 375, 38}, LayoutCase{256, 823, 375, 38}, LayoutCase{275, 837, 375, 38},
                      LayoutCase{283, 845, 375, 38}, LayoutCase{291, 850, 375, 38}, LayoutCase{236, 8051, 375, 38},
                      LayoutCase{278, 8391, 375, 38}, LayoutCase{284, 8455, 375, 38}, LayoutCase{287, 8471, 375, 38},
                      LayoutCase{122, 433, 375, 38}, LayoutCase{59, 304, 375, 38},
                      LayoutCase{60, 3041, 375, 38}, LayoutCase{68, 314, 375, 38}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) {
        return QStringLiteral("T%1_v%2_k%3").arg(info.param.table).arg(info.param.dbVersion).arg(info.param.systemKind).toStdString();
    });

} // namespace

namespace {

// Programs of the 300 range whose records are the generic word-and-bytes
// layout: the populated site's rows go to the exchange and come back.
class ProgramRoundTrip : public LinkFixture, public ::testing::WithParamInterface<std::pair<int16_t, int16_t>> {};

TEST_P(ProgramRoundTrip, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    const QString table = QString::number(GetParam().second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip.dbt"), {table});
    expectRoundTrip(GetParam().first, table);
}

INSTANTIATE_TEST_SUITE_P(Range300, ProgramRoundTrip,
                         ::testing::Values(std::pair<int16_t, int16_t>{55, 301}, std::pair<int16_t, int16_t>{56, 302}),
                         [](const auto &info) { return std::to_string(info.param.second); });

} // namespace

namespace {

// The event logs (997) go out as one list, the one the sheet's group
// selector shows (item 1 when no sheet chooses), only the entries marked
// for clearing and in index order; the download brings back what the
// exchange holds.
struct EventLogCase {
    const char *name;
    int groupIndex;   // the active sheet's selector; -1 none
    int item;         // the list that goes out
};

class EventLogUpload : public LinkFixture, public ::testing::WithParamInterface<EventLogCase> {};

TEST_P(EventLogUpload, SendsTheChosenListOnly)
{
    const EventLogCase c = GetParam();
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    auto &db = *st->ProgramDb;
    db.execute(QStringLiteral("DELETE FROM [997]"));
    // item|clear|kind|index|second..year|event|extra|data0..127
    QStringList lines;
    for (int item : {0, 1})
        for (int index : {2, 0, 1}) {
            QStringList cells{QString::number(item), QString::number(index == 1 ? 0 : 1), QStringLiteral("3"),
                              QString::number(index)};
            for (int t = 0; t < 6; ++t)
                cells << QString::number(10 + t + item);
            cells << QString::number(1000 + 10 * item + index) << QStringLiteral("255");
            for (int d = 0; d < 128; ++d)
                cells << QString::number((d + index + item) % 255);
            lines << cells.join(u'|');
        }
    AddRows(db, QStringLiteral("997"), lines.join(u'\n'));
    QList<QVariantList> expected;
    for (const QVariantList &row : intRows(QStringLiteral("997")))
        if (row[0].toInt() == c.item && row[1].toInt() == 1)
            expected << row;
    std::sort(expected.begin(), expected.end(),
              [](const QVariantList &a, const QVariantList &b) { return a[3].toInt() < b[3].toInt(); });
    ASSERT_EQ(expected.size(), 2);

    link::uploadServices().activeGroupIndex = [&c] { return c.groupIndex; };
    link::UploadMmcData(303, link::kPhaseSheetSave);
    link::uploadServices().activeGroupIndex = nullptr;
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    const auto sent = sim.store(303);
    ASSERT_EQ(sent.size(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(static_cast<uint8_t>(sent[k][0]), c.item);
        EXPECT_EQ(static_cast<uint8_t>(sent[k][3]), expected[k][3].toInt());
    }
    db.execute(QStringLiteral("DELETE FROM [997]"));
    ASSERT_TRUE(link::RequestMmcData(303, 255, QString())) << lastMessage().toStdString();
    EXPECT_EQ(intRows(QStringLiteral("997")), expected);
}

const EventLogCase kEventLogCases[] = {
    {"NoSheet", -1, 1},
    {"RestartList", 0, 0},
    {"ExceptionList", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Groups, EventLogUpload, ::testing::ValuesIn(kEventLogCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The program tree and the transfer layer name the same program for every
// message: at each site a message either has no layout (and is reported as
// such) or its layout fills the program the tree lists for it.
class MessagePrograms : public LinkFixture {};

TEST_F(MessagePrograms, TheTreeAndTheTransferLayerAgreeOnEveryMessage)
{
    struct Site {
        int16_t dbVersion;
        int16_t systemKind;
    };
    const Site sites[] = {{210, 38}, {299, 38}, {300, 38}, {375, 38}, {375, 17}, {375, 30}};
    for (const Site &site : sites) {
        SCOPED_TRACE(::testing::Message() << "version " << site.dbVersion << ", kind " << site.systemKind);
        st->DbVersion = site.dbVersion;
        st->SystemKind = site.systemKind;
        st->CountryCode = 0;
        st->UserMode = app::SUPER;
        for (const uint8_t kind : {app::ListSheets, app::ListUpload, app::ListDownload}) {
            QVector<app::MmcListEntry> list;
            app::MakeMmcList(kind, list);
            ASSERT_GT(list.size(), 1);
            for (const app::MmcListEntry &e : list) {
                const int16_t table = transfer::GetMmcNoOfMsgId(e.msg_id);
                EXPECT_TRUE(table == 0 || table == e.mmc_no)
                    << "message " << e.msg_id << ": tree " << e.mmc_no << ", layout " << table;
            }
        }
    }
    // The system settings sheet's table is carried by its message.
    st->DbVersion = 375;
    st->SystemKind = 38;
    EXPECT_EQ(transfer::GetMmcNoOfMsgId(302), 902);
}

} // namespace
