// The key values of the key sheets coded both ways, by coding class and
// system kind; the copy of a keyset to the ports of its telephones, which
// the unedited saves' check allows on those ports only; and a keyset save
// that fails in the middle of the copy.
#include "rangetest.h"

#include "files/unchangedsaves.h"

#include "programs/dispatch.h"
#include "programs/keyvalue.h"
#include "programs/mmc722.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace dravin;
using namespace dravin::test;
using programs::KeyValueSources;

namespace {

// Ports whose tenant-1 numbers the station classes show; port 5 has only a
// tenant-2 number.
const char *kPorts = "1|59|201|\\N\n"
                     "5|59|\\N|555\n"
                     "34|59|734|\\N\n"
                     "40|59|740|\\N\n"
                     "151|102|751|\\N\n"
                     "158|103|758|\\N\n"
                     "930|102|9300|\\N";

enum class Way { Both, ToText, ToValue };

struct Coding {
    int16_t kind;
    int code;
    int value;
    QString text;
    Way way;
};

TEST(KeyValues, CodedBothWaysByClassAndSystemKind)
{
    SheetSite site;
    AddRows(site.program(), QStringLiteral("724"), QString::fromLatin1(kPorts));
    const Coding cases[] = {
        // Star digit.
        {38, 27, 10, "*", Way::Both},       {38, 27, 9, "9", Way::Both},        {38, 36, 7, "7", Way::ToValue},
        // Plain numbers (code 19 is in no class): leading number, halves to even.
        {38, 19, 19, "19", Way::Both},      {38, 19, -3, "-3", Way::Both},      {38, 19, 0, "abc", Way::ToValue},
        {38, 19, 2, "2.5", Way::ToValue},   {38, 19, 4, "3.5", Way::ToValue},
        // Sub-features 400 + n and 420 + n, found back by name in any case.
        {38, 11, 3, "FORWARD CANCEL", Way::Both}, {38, 16, 1, "MESSAGE READ", Way::Both},
        {38, 11, 1, "forward busy", Way::ToValue}, {38, 11, 9, "", Way::ToText},
        {38, 11, -32768, "NO SUCH", Way::ToValue}, {38, 11, -32768, "FORWARD' OR 1=1", Way::ToValue},
        // Ports as the tenant-1 number; a number only tenant 2 carries names none.
        {38, 17, 1, "201", Way::Both},      {38, 87, 40, "740", Way::Both},     {38, 17, -32768, "555", Way::ToValue},
        {38, 17, -32768, "2'01", Way::ToValue},
        // Station groups and the second base of kind 38.
        {38, 202, 3, "751", Way::Both},     {38, 203, 0, "758", Way::Both},
        // Codes whose class depends on the system kind.
        {17, 81, 2, "734", Way::Both},      {1, 81, 2, "2", Way::Both},
        {17, 86, 2, "2", Way::Both},        {5, 86, 2, "9300", Way::Both},
        {18, 73, 40, "40", Way::Both},      {30, 73, 40, "740", Way::Both},
        {17, 70, 34, "734", Way::Both},     {38, 70, 34, "34", Way::Both},
        // Packed dial codes.
        {38, 140, 4863, "12", Way::Both},   {38, 140, -32768, "12345", Way::ToValue},
    };
    for (const Coding &c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 code %2 value %3 text %4").arg(c.kind).arg(c.code).arg(c.value).arg(c.text).toStdString());
        const KeyValueSources src{site.layout(), site.program(), c.kind};
        if (c.way != Way::ToValue) {
            EXPECT_EQ(programs::KeyValueToText(src, static_cast<uint8_t>(c.code), static_cast<int16_t>(c.value)), c.text);
        }
        if (c.way != Way::ToText) {
            EXPECT_EQ(programs::TextToKeyValue(src, static_cast<uint8_t>(c.code), c.text), c.value);
        }
    }
}

TEST(KeyValues, ValuesThatCannotBeShownOrStoredFail)
{
    SheetSite site;
    AddRows(site.program(), QStringLiteral("724"), QString::fromLatin1(kPorts));
    const KeyValueSources src{site.layout(), site.program(), 38};
    // A port without tenant-1 number, and a group beyond 16 bits.
    EXPECT_ANY_THROW(programs::KeyValueToText(src, 17, 5));
    EXPECT_ANY_THROW(programs::KeyValueToText(src, 202, 32767));
    // A plain number beyond 16 bits.
    EXPECT_ANY_THROW(programs::TextToKeyValue(src, 19, QStringLiteral("40000")));
    // A port the map does not hold shows nothing.
    EXPECT_EQ(programs::KeyValueToText(src, 17, 77), QString());
}

// -32768 is no port: nothing is looked up for it, even where table 724 has a
// row of that number.  A port at the edge of the 16-bit range whose value
// under a base would leave 16 bits names nothing, and nothing throws.
TEST(KeyValues, NoPortAndTheEdgesOfThePortRange)
{
    SheetSite site;
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("-32768|59|999|\\N\n-32700|102|888|\\N\n32767|59|777|\\N"));
    const KeyValueSources src{site.layout(), site.program(), 38};
    for (const int code : {17, 202, 203})
        EXPECT_EQ(programs::KeyValueToText(src, static_cast<uint8_t>(code), -32768), QString()) << code;
    EXPECT_NO_THROW(EXPECT_EQ(programs::TextToKeyValue(src, 202, QStringLiteral("888")), -32768));
    EXPECT_NO_THROW(EXPECT_EQ(programs::TextToKeyValue(src, 203, QStringLiteral("888")), -32768));
    EXPECT_NO_THROW(EXPECT_EQ(programs::TextToKeyValue(src, 17, QStringLiteral("777")), 32767));
}

// A keyset site: a digital and two IP telephones (24 keys each, as the
// keyset "DIGITAL 24"), a single-line port, a console (device 50) and a trunk;
// each port has one key of its own.
class KeysetCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|200|\\N\n2|65|290|\\N\n3|65|\\N|\\N\n4|19|204|\\N\n5|50|\\N|\\N\n64|5|701|\\N"));
        AddRows(site.program(), QStringLiteral("722"),
                QStringLiteral("0|5|19|-32768\n2|0|0|1\n3|0|0|2\n4|0|0|3\n5|0|0|4\n64|0|0|5"));
        AddRows(site.program(), QStringLiteral("723"), QStringLiteral("0|0|7|0\n0|1|-32768|19\n2|0|9|23"));
        site.env.keysets = {{0, 59, 24}, {1, 65, 24}, {2, 50, 30}, {3, 59, 12}};
    }

    void copy(int16_t index)
    {
        programs::SheetSelection sel{723, 0, index};
        sheet::kit::RangeContext ctx(site.env, sel, site.program(), site.layout(), nullptr, nullptr);
        programs::CopyKeysetToPorts(ctx, index);
    }

    QStringList keysOf(int port)
    {
        return site.rowsOf(site.program(), QStringLiteral("722")).filter(QRegularExpression(QStringLiteral("^%1\\|").arg(port)));
    }

    SheetSite site;
};

TEST_F(KeysetCopy, ReachesTheMatchingTelephonesOnly)
{
    struct Case {
        int16_t keyset;
        std::vector<int> changed;   // ports that get the keyset's keys
    };
    const Case cases[] = {
        {0, {0, 2, 3}},   // 24 keys: every 24-key device type (digital and IP), with or without station number
        {2, {5}},         // console keyset: the console's device only
        {3, {}},          // 12 keys: no device type has that many
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyset);
        site.program().execute(QStringLiteral("DELETE FROM 722"));
        site.program().execute(QStringLiteral("DELETE FROM 724"));
        site.program().execute(QStringLiteral("DELETE FROM 723"));
        SetUp();
        QMap<int, QStringList> before;
        for (int port : {0, 2, 3, 4, 5, 64})
            before[port] = keysOf(port);
        copy(c.keyset);
        QStringList keyset;
        for (const QString &row : site.rowsOf(site.program(), QStringLiteral("723"))) {
            const QStringList f = row.split(u'|');
            if (f[0].toInt() == c.keyset)
                keyset << QStringLiteral("%1|%2|%3").arg(f[1], f[3], f[2]);
        }
        for (int port : {0, 2, 3, 4, 5, 64}) {
            const bool changed = std::find(c.changed.begin(), c.changed.end(), port) != c.changed.end();
            QStringList expected;
            for (const QString &k : keyset)
                expected << QString::number(port) + u'|' + k;
            EXPECT_EQ(keysOf(port), changed ? expected : before[port]) << "port " << port;
        }
    }
}

// The unedited saves' check on the keyset site, whose single-line port,
// console and trunk hold keys of their own: the keyset's save rewrites the
// keys of its telephones, which the check allows, and no other port's.
TEST_F(KeysetCopy, TheUneditedSavesCheckAllowsTheCopyToTheTelephonesOnly)
{
    const UneditedSaves saves = SaveEverySheetKeepingStoredRows(site, {723});
    EXPECT_EQ(saves.faults, 0);
    EXPECT_EQ(saves.changedByRule, 3);   // the one key of each of ports 0, 2 and 3
}

// A keyset save whose copy fails at the second telephone leaves the keyset,
// the first telephone's keys and every other table as they were.
TEST_F(KeysetCopy, AFailureInTheMiddleLeavesEveryTableUnchanged)
{
    site.program().execute(QStringLiteral("CREATE TRIGGER refuse_port2 BEFORE INSERT ON [722] WHEN NEW.port_no = 2 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    site.program().execute(QStringLiteral("DELETE FROM [722] WHERE port_no = 2"));
    const auto before = AllTables(site);
    programs::SheetSelection sel{723, 0, 0};
    programs::BuildSheet(site.env, sel);
    ASSERT_EQ(site.env.cboGroup.list(0), QStringLiteral("DIGITAL 24"));
    site.grdForm.setTextMatrix(3, 1, QStringLiteral("SPEED"));
    site.grdForm.setTextMatrix(3, 2, QStringLiteral("12"));
    EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
    EXPECT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(AllTables(site), before);
}

} // namespace
