// The initial dial number plan on small layouts: which port ranges and
// feature names make rows, the devices and station numbers by system kind,
// the first card maps, and the fixed devices of ports 100-103.
#include "core/state.h"
#include "files/dialplan.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace dravin;
using namespace dravin::files;

namespace {

const QString kAllCountries(50, u'1');

QString systemMask(std::initializer_list<int> kinds)
{
    QString m(40, u'0');
    for (int k : kinds)
        m[k - 1] = u'1';
    return m;
}

// A row of table 724: the device (-1 for Null) and the tenant-1 number.
struct Port {
    int device;
    QString tenant1;
    bool operator==(const Port &o) const { return device == o.device && tenant1 == o.tenant1; }
};

class DialPlan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    app::ScopedState st;
    std::unique_ptr<db::Database> program;
    std::unique_ptr<db::Database> layout;

    // port_info rows "syskind|cabinet|slot|type|start|end|country|system" and
    // item_info rows "mmc_no|id|name|country|System|info|Version".
    void SetUp() override
    {
        program = db::Database::create(dir.filePath(QStringLiteral("site.qzd")));
        for (const char *table : {"724", "999", "9991"})
            db::loadTextTables(*program, db::parseDbtFile(test::dataDir() + QStringLiteral("/template/%1.dbt").arg(QLatin1String(table))));
        layout = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
    }

    void loadLayout(const QStringList &ranges, const QStringList &features)
    {
        QString text = QStringLiteral(
            "table port_info\ncol syskind byte\ncol cabinet integer\ncol slot byte\ncol type byte\n"
            "col start integer\ncol end integer\ncol country text(64)\ncol system text(50)\nrows\n");
        text += ranges.join(u'\n') + QStringLiteral("\nend\n");
        text += QStringLiteral(
            "table item_info\ncol mmc_no integer\ncol id integer\ncol name text(50)\ncol country text(64)\n"
            "col System text(64)\ncol info text(20)\ncol Version text(10)\nrows\n");
        text += features.join(u'\n') + QStringLiteral("\nend\n");
        test::LoadDbtText(*layout, text);
    }

    bool run(int kind, int country, int version)
    {
        st->SystemKind = static_cast<int16_t>(kind);
        st->CountryCode = static_cast<int16_t>(country);
        st->DbVersion = static_cast<int16_t>(version);
        return InitialDialNumberPlan(*program, *layout);
    }

    std::map<int, Port> ports()
    {
        std::map<int, Port> m;
        auto rs = program->openRecordset(QStringLiteral("SELECT * FROM 724 ORDER BY port_no"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            m[rs->value(0).toInt()] = {rs->value(1).isNull() ? -1 : rs->value(1).toInt(), rs->text(QStringLiteral("tenant1_no"))};
        return m;
    }

    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        auto rs = program->openRecordset(sql);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QVariantList r;
            for (int i = 0; i < rs->fieldCount(); ++i)
                r << rs->value(i);
            out << r;
        }
        return out;
    }
};

TEST_F(DialPlan, RangesAndFeaturesOfTheSiteMakeRows)
{
    const QString k38 = systemMask({38});
    loadLayout(
        {
            QStringLiteral("9|200|255|255|0|2|%1|Board").arg(kAllCountries),
            QStringLiteral("9|201|255|65|100|103|%1|IP").arg(kAllCountries),
            QStringLiteral("9|202|255|104|168|329|%1|Features").arg(kAllCountries),
            QStringLiteral("9|203|255|5|10|11|10|Not in country 1"),
            QStringLiteral("9|204|255|5|20|21|1|Mask too short"),
            QStringLiteral("3|200|255|5|30|31|%1|Other kinds").arg(kAllCountries),
            QStringLiteral("9|0|0|5|40|41|%1|A card slot").arg(kAllCountries),
        },
        {
            QStringLiteral("724|0|Operator|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
            QStringLiteral("724|161|Last|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
            QStringLiteral("724|162|Beyond|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
            QStringLiteral("724|-1|Before|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
            QStringLiteral("724|5|Other kind|%1|%2|\\N|0000099999").arg(kAllCountries, systemMask({37})),
            QStringLiteral("724|7|Later|%1|%2|\\N|0030699999").arg(kAllCountries, k38),
            QStringLiteral("724|0|Operator again|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
            QStringLiteral("725|3|Other program|%1|%2|\\N|0000099999").arg(kAllCountries, k38),
        });

    ASSERT_TRUE(run(38, 1, 305));
    const std::map<int, Port> at305 = {
        {0, {255, {}}}, {1, {255, {}}},  {2, {255, {}}},   {100, {69, {}}},
        {101, {69, {}}}, {102, {69, {}}}, {103, {69, {}}}, {168, {104, {}}}, {329, {104, {}}},
    };
    EXPECT_EQ(ports(), at305);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 999")).isEmpty());

    // From version 306 ports 102 and 103 take device 92, and feature 7 exists.
    program->execute(QStringLiteral("DELETE FROM [724]"));
    ASSERT_TRUE(run(38, 1, 306));
    auto at306 = at305;
    at306[102] = {92, {}};
    at306[103] = {92, {}};
    at306[175] = {104, {}};
    EXPECT_EQ(ports(), at306);
}

TEST_F(DialPlan, SmallSystemsGetStationNumbersAndAFreshCardMap)
{
    const QString k17 = systemMask({17, 18});
    loadLayout(
        {
            QStringLiteral("4|200|255|255|0|15|%1|Base").arg(kAllCountries),
            QStringLiteral("4|201|255|30|16|17|%1|BRI").arg(kAllCountries),
            QStringLiteral("4|202|255|30|32|33|%1|Groups").arg(kAllCountries),
            QStringLiteral("4|203|255|30|48|50|%1|Others").arg(kAllCountries),
        },
        {QStringLiteral("724|2|Operator|%1|%2| 55 |0000099999").arg(kAllCountries, k17)});
    program->execute(QStringLiteral("INSERT INTO [999] VALUES (0, 9, 1)"));
    program->execute(QStringLiteral("INSERT INTO [9991] (port_no, device_id) VALUES (40, 5)"));

    ASSERT_TRUE(run(18, 1, 375));
    const std::map<int, Port> expected = {
        {0, {24, "71"}},   {1, {24, "72"}},   {2, {24, "73"}},   {3, {24, "74"}},   {4, {26, "21"}},
        {5, {26, "22"}},   {6, {26, "23"}},   {7, {26, "24"}},   {8, {5, "25"}},    {9, {5, "26"}},
        {10, {5, "27"}},   {11, {5, "28"}},   {12, {15, "371"}}, {13, {12, "361"}}, {14, {12, "362"}},
        {15, {-1, ""}}, {16, {101, "7801"}}, {17, {101, "7802"}}, {32, {30, "50"}}, {33, {30, "51"}},
        {48, {30, "9"}},   {49, {30, "8"}},   {50, {30, ""}},    {66, {104, "55"}},
    };
    EXPECT_EQ(ports(), expected);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 999 ORDER BY slot_no")),
              (QList<QVariantList>{{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}}));
    const auto cardPorts = rows(QStringLiteral("SELECT port_no, device_id, cabinet, slot FROM 9991 ORDER BY port_no"));
    ASSERT_EQ(cardPorts.size(), 16);
    EXPECT_EQ(cardPorts[0], (QVariantList{0, 24, 255, 0}));
    EXPECT_EQ(cardPorts[12], (QVariantList{12, 15, 255, 3}));
    EXPECT_EQ(cardPorts[15], (QVariantList{15, 255, 255, 3}));
}

TEST_F(DialPlan, FixesOfTheOtherKinds)
{
    loadLayout(
        {
            QStringLiteral("1|200|255|106|200|201|%1|Internal").arg(kAllCountries),
            QStringLiteral("3|200|255|255|0|17|%1|Base").arg(kAllCountries),
            QStringLiteral("3|201|255|255|119|119|%1|Modem").arg(kAllCountries),
            QStringLiteral("6|200|255|255|0|20|%1|Base").arg(kAllCountries),
        },
        {});
    struct Case { int kind; std::map<int, int> devices; };
    std::map<int, int> kind9;
    for (int p = 0; p <= 15; ++p)
        kind9[p] = 0;
    kind9[16] = 15;
    kind9[17] = 12;
    kind9[119] = 108;
    std::map<int, int> kind21;
    for (int p = 0; p <= 20; ++p)
        kind21[p] = p <= 11 ? 53 : p <= 15 ? 19 : p == 18 ? 15 : p == 19 ? 12 : p == 20 ? 40 : 255;
    const Case cases[] = {{1, {{200, 107}, {201, 108}}}, {9, kind9}, {21, kind21}};
    for (const Case &c : cases) {
        program->execute(QStringLiteral("DELETE FROM [724]"));
        program->execute(QStringLiteral("DELETE FROM [999]"));
        if (c.kind == 21)
            program->execute(QStringLiteral("INSERT INTO [999] VALUES (0, 7, 9)"));
        ASSERT_TRUE(run(c.kind, 1, 375));
        std::map<int, int> devices;
        for (const auto &[port, row] : ports())
            devices[port] = row.device;
        EXPECT_EQ(devices, c.devices) << "kind " << c.kind;
    }
    // Kind 21 adds its six slots and keeps the row that was there.
    EXPECT_EQ(rows(QStringLiteral("SELECT slot_no, card_id FROM 999 ORDER BY slot_no")),
              (QList<QVariantList>{{0, 0}, {1, 32}, {2, 33}, {3, 47}, {4, 255}, {5, 255}, {7, 9}}));

    // A kind without a port layout writes nothing.
    program->execute(QStringLiteral("DELETE FROM [724]"));
    EXPECT_FALSE(run(25, 1, 375));
    EXPECT_TRUE(ports().empty());
}

} // namespace
