// The kit's codecs over runs of fields and its target-by-kind codec, each
// both ways, blank, a text it cannot read, a value out of range and a cell
// left as loaded; and the two shapes built on them: one record of cells by
// position, and one record per port and tenant.
#include "sheet/kit/cells.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/kit/targetkind.h"
#include "sheet/portrows.h"
#include "sheet/sheetsite.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::sheet;
using namespace dravin::sheet::kit;
using dravin::test::AddRows;
using dravin::test::SheetSite;

namespace {

// A byte shown as its number; blank stores 255 (unset), another text keeps.
class ByteNumber : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &v) const override
    {
        return v.isNull() || v.toInt() == 255 ? QString() : v.toString();
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(255);
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok && n >= 0 && n < 255 ? std::optional<QVariant>(n) : std::nullopt;
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Byte; }
};

class RunCodecs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx = std::make_unique<RangeContext>(site.env, sel, site.program(), site.layout(), nullptr, nullptr);
        site.grdForm.setRows(4);
        site.grdForm.setCols(4);
    }
    SheetSite site;
    SheetSelection sel{9440, 0, 0};
    std::unique_ptr<RangeContext> ctx;
};

// The values a store gives, "keep" for nullopt.
QString stored(const std::optional<QVariantList> &v)
{
    if (!v)
        return QStringLiteral("keep");
    QStringList out;
    for (const QVariant &x : *v)
        out << (x.isNull() ? QStringLiteral("N") : x.toString());
    return out.join(u',');
}

QVariantList values(const QString &text)
{
    QVariantList out;
    for (const QString &p : text.split(u',')) {
        if (p == QLatin1String("N"))
            out << QVariant();
        else
            out << p.toInt();
    }
    return out;
}

TEST_F(RunCodecs, EachCodecBothWaysBlankUnreadableAndOutOfRange)
{
    struct Case {
        const char *name;
        RunCodecRef codec;
        const char *held;    // stored values
        const char *shows;   // their text
        const char *typed;   // a cell text
        const char *stores;  // what it stores ("keep": the fields stay)
    };
    const RunCodecRef ip = DottedAddress(0), mac = HardwareAddress(255), chars = CharacterRun(6),
                      u16 = UnsignedBytes(2), u32 = UnsignedBytes(4), bits = BitString(), bits16 = BitString(2, true),
                      list = NumberListMask(2, 1), nib = VersionNibbles(), pair = VersionPair(), hex = VersionHexWord();
    const Case cases[] = {
        {"ip", ip, "192,168,0,1", "192.168.0.1", "10.0.0.254", "10,0,0,254"},
        {"ip blank", ip, "1,2,3,4", "1.2.3.4", "", "0,0,0,0"},
        {"ip null field", ip, "1,N,3,4", "", "1.2.3", "keep"},
        {"ip out of range", ip, "1,2,3,4", "1.2.3.4", "1.2.3.256", "keep"},
        {"ip five parts", ip, "1,2,3,4", "1.2.3.4", "1.2.3.4.5", "keep"},
        {"ip letters", ip, "1,2,3,4", "1.2.3.4", "a.b.c.d", "keep"},
        {"mac", mac, "0,26,43,60,77,94", "001A2B3C4D5E", "00:1a:2b:3c:4d:5f", "0,26,43,60,77,95"},
        {"mac plain", mac, "N,0,0,0,0,1", "FF0000000001", "0A0B0C0D0E0F", "10,11,12,13,14,15"},
        {"mac blank", mac, "1,2,3,4,5,6", "010203040506", "", "255,255,255,255,255,255"},
        {"mac short", mac, "1,2,3,4,5,6", "010203040506", "0102030405", "keep"},
        {"mac not hex", mac, "1,2,3,4,5,6", "010203040506", "01020304050G", "keep"},
        {"chars", chars, "65,66,32,67,32,32", "AB C", "xy", "120,121,32,32,32,32"},
        {"chars stop at 0", chars, "65,0,66,32,32,32", "A", "abcdefgh", "97,98,99,100,101,102"},
        {"chars blank", chars, "65,66,67,68,69,70", "ABCDEF", "", "32,32,32,32,32,32"},
        {"16-bit", u16, "1,44", "300", "65535", "255,255"},
        {"16-bit unset", u16, "255,255", "", "0", "0,0"},
        {"16-bit blank", u16, "0,7", "7", "", "255,255"},
        {"16-bit out of range", u16, "0,7", "7", "65536", "keep"},
        {"16-bit negative", u16, "0,7", "7", "-1", "keep"},
        {"32-bit", u32, "0,1,0,0", "65536", "4294967294", "255,255,255,254"},
        {"32-bit out of range", u32, "0,0,0,1", "1", "4294967296", "keep"},
        {"32-bit unreadable", u32, "0,0,0,1", "1", "12a", "keep"},
        {"bits", bits, "129", "10000001", "01000010", "66"},
        {"bits low first", bits16, "1,128", "1000000000000001", "0100000000000000", "2,0"},
        {"bits blank", bits, "5", "00000101", "", "0"},
        {"bits wrong length", bits, "5", "00000101", "0101", "keep"},
        {"bits other digit", bits, "5", "00000101", "00000102", "keep"},
        {"list", list, "5,128", "1,3,16", "2, 9 16", "2,129"},
        {"list empty mask", list, "0,0", "", "", "0,0"},
        {"list out of range", list, "1,0", "1", "17", "keep"},
        {"list zero", list, "1,0", "1", "0", "keep"},
        {"list unreadable", list, "1,0", "1", "1;2", "keep"},
        {"nibbles", nib, "35", "V2.3", "V10.11", "171"},
        {"nibbles unset", nib, "255", "", "v1.2", "18"},
        {"nibbles blank", nib, "35", "V2.3", "", "255"},
        {"nibbles out of range", nib, "35", "V2.3", "V16.0", "keep"},
        {"nibbles unreadable", nib, "35", "V2.3", "2.3", "keep"},
        {"pair", pair, "1,5", "V1.05", "V2.30", "2,30"},
        {"pair wide", pair, "12,150", "V12.150", "V12.150", "12,150"},
        {"pair unset", pair, "255,5", "", "", "255,255"},
        {"pair out of range", pair, "1,5", "V1.05", "V255.1", "keep"},
        {"hex word", hex, "291", "V1.23", "V21.43", "8515"},
        {"hex word small", hex, "5", "V0.05", "V80.00", "-1"},
        {"hex word sign rule", hex, "-1", "V80.00", "VFF.FF", "-32768"},
        {"hex word unset", hex, "-32768", "", "", "-32768"},
        {"hex word unreadable", hex, "291", "V1.23", "V1.2G", "keep"},
        {"hex word no dot", hex, "291", "V1.23", "V123", "keep"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CellRef cell{*ctx, 1};
        const QVariantList held = values(QString::fromLatin1(c.held));
        ASSERT_EQ(held.size(), c.codec->width());
        EXPECT_EQ(c.codec->show(cell, held), QString::fromLatin1(c.shows));
        EXPECT_EQ(stored(c.codec->store(cell, QString::fromLatin1(c.typed))), QString::fromLatin1(c.stores));

        // A cell that still shows what was loaded keeps the stored values,
        // also where a store of that text would change them.
        site.grdForm.setTextMatrix(1, 1, QStringLiteral(" ") + c.codec->show(cell, held) + QStringLiteral(" "));
        EXPECT_EQ(stored(RunValues(*ctx, 1, 1, *c.codec, &held)), QStringLiteral("keep"));
        site.grdForm.setTextMatrix(1, 1, QString::fromLatin1(c.typed));
        EXPECT_EQ(stored(RunValues(*ctx, 1, 1, *c.codec, nullptr)), QString::fromLatin1(c.stores));
    }
}

// Station targets by the row's kind: 2 a station group, 6 a plan, 4 and 7
// letters, any other a station port.
TEST_F(RunCodecs, TargetByKindShowsAndStoresByTheRowsKind)
{
    const int base = GroupPortBase(38);
    ASSERT_GE(base, 0);
    AddRows(site.program(), QStringLiteral("724"),
            QStringLiteral("0|59|201|\\N\n1|59|202|\\N\n%1|59|600|\\N\n").arg(base + 3));
    site.st->SystemKind = 38;
    const TargetByKind target({.groups = {2}, .plans = {6}, .letters = {{4, QStringLiteral("B")}, {7, QStringLiteral("C")}}});
    struct Case {
        int kind;
        QVariant held;
        const char *shows;
        const char *typed;
        QVariant stores;   // invalid: keep
    };
    const QVariant none(-32768), keep;
    const Case cases[] = {
        {1, 0, "201", "202", 1},           // station port
        {1, 0, "201", "", none},           // blank: none
        {1, 0, "201", "999", keep},        // no port carries it
        {1, QVariant(), "", "201", 0},
        {2, 3, "600", "600", 3},           // group 3 is pseudo-port base + 3
        {2, 3, "600", "201", keep},        // an ordinary port is no group
        {6, 0, "P01", "P10", 9},
        {6, 8, "P09", "P0", keep},
        {6, 8, "P09", "X5", keep},
        {4, none, "B", "B", none},         // the letter stores none
        {7, QVariant(), "C", "201", 0},    // a station typed under a letter kind
        {4, 1, "202", "", none},           // a value under a letter kind shows like a port
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.typed);
        EXPECT_EQ(target.show(*ctx, c.kind, c.held), QString::fromLatin1(c.shows));
        const auto v = target.store(*ctx, c.kind, QString::fromLatin1(c.typed));
        EXPECT_EQ(v.has_value(), c.stores.isValid());
        if (v && c.stores.isValid()) {
            EXPECT_EQ(v->toInt(), c.stores.toInt());
        }
    }
}

// One record of cells by position, keyed by the sheet's group index: a blank
// and an unchanged cell, a run and a one-field codec, a missing record added
// with its key, the other records left alone.
TEST_F(RunCodecs, OneRecordShapeByGroup)
{
    site.declare(QStringLiteral("table 9441\ncol grp byte\ncol a byte\ncol b byte\ncol c byte\ncol d byte\n"
                                "col n byte\ncol keep byte\nrows\n0|10|0|0|1|7|99\n1|1|2|3|4|8|98\nend\n"));
    const OneRecordSheet sheet{.table = QStringLiteral("9441"),
                               .by = RecordBy::Group,
                               .keyField = QStringLiteral("grp"),
                               .cells = {{.row = 1, .col = 1, .pos = 1, .run = DottedAddress(0)},
                                         {.row = 2, .col = 1, .pos = 5, .codec = std::make_shared<ByteNumber>()}}};
    sel.group = 0;
    LoadOneRecord(*ctx, sheet);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(site.grdForm.textMatrix(2, 1), QStringLiteral("7"));
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("10.0.0.2"));
    site.grdForm.setTextMatrix(2, 1, QString());
    ASSERT_TRUE(RunSave(site.program(), 9441, [&] { SaveOneRecord(*ctx, sheet); }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9441")),
              (QStringList{"0|10|0|0|2|255|99", "1|1|2|3|4|8|98"}));

    // Unchanged: nothing moves.  A group without a record gets one.
    LoadOneRecord(*ctx, sheet);
    ASSERT_TRUE(RunSave(site.program(), 9441, [&] { SaveOneRecord(*ctx, sheet); }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9441")),
              (QStringList{"0|10|0|0|2|255|99", "1|1|2|3|4|8|98"}));
    sel.group = 2;
    LoadOneRecord(*ctx, sheet);
    EXPECT_EQ(site.grdForm.textMatrix(1, 1), QString());
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("1.1.1.1"));
    ASSERT_TRUE(RunSave(site.program(), 9441, [&] { SaveOneRecord(*ctx, sheet); }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9441")).last(), QStringLiteral("2|1|1|1|1|255|\\N"));
}

// One record per port and tenant: the sheet's tenant picks the records; the
// other tenant's records stay as they were.
TEST_F(RunCodecs, PerPortShapeKeyedByPortAndTenant)
{
    site.declare(QStringLiteral("table 9442\ncol port_no integer\ncol tenant_no byte\ncol v byte\n"
                                "key port_no tenant_no\nrows\n0|0|5\n0|1|6\nend\n"));
    site.grdForm.setRows(3);
    site.grdForm.setCols(3);
    site.grdForm.setFixedRows(1);
    site.grdForm.setFixedCols(2);
    site.grdForm.setTextMatrix(1, 0, QStringLiteral("0"));
    site.grdForm.setTextMatrix(2, 0, QStringLiteral("1"));
    const ProgramSheet sheet{.mmc = 9442, .shape = Shape::PerPortTenant,
                             .fields = {{.name = QStringLiteral("v"), .col = 2,
                                         .codec = std::make_shared<ByteNumber>()}}};
    sel.tenant = 1;
    ASSERT_TRUE(RunSave(site.program(), 9442, [&] {
        site.grdForm.setTextMatrix(1, 2, QStringLiteral("16"));
        site.grdForm.setTextMatrix(2, 2, QStringLiteral("17"));
        SaveProgramSheet(*ctx, sheet);
    }));
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("9442"), QStringLiteral("tenant_no, port_no")),
              (QStringList{"0|0|5", "0|1|16", "1|1|17"}));
}

} // namespace
