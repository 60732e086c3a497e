// The Report menu's report bodies, golden: a small program database in, the
// preview document's lines out.  Language texts, header texts and item texts
// are the test's own short words, so every blank of a line is the report's.
#include "sheet/sheetsite.h"

#include "platform/preview/document.h"
#include "print/reports.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dravin;
using namespace dravin::test;

namespace {

QString Lang(int16_t id)
{
    switch (id) {
    case 2247: return QStringLiteral("NoData");
    case 8000: return QStringLiteral("Tenant");
    case 8004: return QStringLiteral("Member");
    case 8177: return QStringLiteral("D");
    case 8517: return QStringLiteral("Name");
    case 8518: return QStringLiteral("Text");
    case 10000: return QStringLiteral("None");
    case 10001: return QStringLiteral("Special");
    default: return QStringLiteral("T%1").arg(id);
    }
}

QString Sp(int n) { return QString(n, u' '); }

// A site of one system kind: the built databases, the program's header texts
// "c<id>" and item texts "i<code>" of the test's own.
struct ReportSite {
    explicit ReportSite(int16_t kind) : site(kind) {}

    void texts(int16_t program, const QList<int> &captionIds, const QList<int> &itemCodes)
    {
        site.layout().execute(QStringLiteral("DELETE FROM mmc_text WHERE mmc_no = ?"), {program});
        site.layout().execute(QStringLiteral("DELETE FROM item_english WHERE mmc_no = ?"), {program});
        QString captions, items;
        for (int id : captionIds)
            captions += QStringLiteral("%1|%2|c%2|0|%3\n").arg(program).arg(id).arg(Applies());
        for (int code : itemCodes)
            items += QStringLiteral("%1|%2|i%2|0|%3\n").arg(program).arg(code).arg(Applies());
        AddRows(site.layout(), QStringLiteral("mmc_text"), captions);
        AddRows(site.layout(), QStringLiteral("item_english"), items);
    }
    void rows(const QString &table, const QString &lines) { AddRows(site.program(), table, lines); }

    // The report's lines; `error` gets the failure text.
    QStringList run(int16_t program, QString *error = nullptr, QString *header = nullptr)
    {
        preview::PreviewDocument doc;
        print::ReportSources src{site.program(), site.layout(), site.st->SystemKind, QStringLiteral("item_english"), Lang};
        const QString e = print::ReportForEachMMC(doc, src, program, 3, 9, QDate(2024, 3, 5));
        if (error)
            *error = e;
        else
            EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        if (header)
            *header = doc.header();
        EXPECT_EQ(doc.footer(), QStringLiteral("05-Mar-24|| Page %d "));
        return doc.lines();
    }

    SheetSite site;
};

// One golden case: a system kind, the rows of its tables, and the lines.
struct Case {
    const char *name;
    int16_t program;
    int16_t kind;
    std::function<void(ReportSite &)> fill;
    QStringList expected;
};

void RunCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportSite s(c.kind);
        if (c.fill)
            c.fill(s);
        EXPECT_EQ(s.run(c.program), c.expected);
    }
}

} // namespace

TEST(ReportFrame, HeaderIsTheMenuTextsAndAnEmptyTableGivesTheOneNoDataLine)
{
    // Every program whose frame reads its table, and the two read in pairs.
    for (int16_t program : {104, 722, 714, 302, 601, 604, 605, 512, 606, 707, 708, 728, 100, 404}) {
        SCOPED_TRACE(program);
        ReportSite s(38);
        QString header;
        EXPECT_EQ(s.run(program, nullptr, &header), QStringList{QStringLiteral("NoData")});
        EXPECT_EQ(header, QStringLiteral("T503 -> T513"));
    }
    // A program without a report: header and footer, no line.
    ReportSite s(38);
    s.rows(QStringLiteral("110"), QStringLiteral("0|1\n"));
    EXPECT_TRUE(s.run(110).isEmpty());
}

// The reports that list stations only: rows whose ports have no station
// number (ports the port map does not know, as a site whose tables came from
// elsewhere has them, or a port without a device) give the no-data line,
// never an empty document.
TEST(ReportFrame, RowsWithoutAStationGiveTheNoDataLine)
{
    struct Case {
        int16_t program;
        const char *table;
        const char *rows;
    };
    const Case cases[] = {
        {104, "104", "12336|HEAD\n12337|SALES\n"},
        {100, "100", "12336|1\n"},
        {100, "301", "12336|1|1|1|1|1|1\n"},
        {722, "722", "12336|0|1|5\n1|0|1|5\n"},
        {404, "404", "12336|Line\n"},
        {302, "302", "12336|0\n12337|1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        ReportSite s(38);
        // Port 0 has a station, port 1 a station but no device.
        s.rows(QStringLiteral("724"), QStringLiteral("0|1|201|\n1|255|202|\n"));
        s.rows(QString::fromLatin1(c.table), QString::fromLatin1(c.rows));
        EXPECT_EQ(s.run(c.program), QStringList{QStringLiteral("NoData")});
    }
}

TEST(ReportFrame, AMissingTableOrColumnEndsTheReportWithItsReason)
{
    {
        ReportSite s(38);
        s.site.program().dropTable(QStringLiteral("708"));
        QString error;
        s.run(708, &error);
        EXPECT_FALSE(error.isEmpty());
    }
    {
        // An older file whose 714 lacks the columns after the destinations.
        ReportSite s(38);
        s.site.declare(QStringLiteral("table 714\ncol entry_no integer\ncol tenant_no integer\ncol digit_count integer\n"
                                      "col incom_digit text(16)\ncol dest_value integer\nrows\n0|0|3|12|\\N\nend\n"));
        QString error;
        const QStringList lines = s.run(714, &error);
        EXPECT_FALSE(error.isEmpty());
        // What was composed before the failure stays.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QStringLiteral("(Tenant1)"));
    }
}

TEST(ExtensionReports, Golden)
{
    const QString ports = QStringLiteral("0|1|201|\\N\n1|1|202|\n2|1|\\N|\n3|1|203|\n4|1|2004|\n5|1|21|\n");
    RunCases({
        {"104: five stations make four and one; a port without station is not counted", 104, 38,
         [&](ReportSite &s) {
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("104"), QStringLiteral("0|Alice\n2|Ghost\n1|\n3|ElevenChars\n4|Bob\n5|Eve\n"));
         },
         {QStringLiteral("( 201) Alice          ( 202)                ( 203) ElevenChars    (2004) Bob            "),
          QStringLiteral("(  21) Eve            ")}},
        {"100: stored 8, 9 and 255; a port without a 301 row shows 01 six times", 100, 38,
         [&](ReportSite &s) {
             s.texts(100, {2}, {0, 3});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("100"), QStringLiteral("0|3|\n1|255|\n2|1|\n"));
             s.rows(QStringLiteral("301"), QStringLiteral("0|8|9|255|0|\\N|1\n"));
         },
         {QStringLiteral("( 201) c2 : i3               RP1:09   RP2:10   RP3:01   RP4:01   RP5:01   RP6:02   "),
          QStringLiteral("( 202) c2 : i0               RP1:01   RP2:01   RP3:01   RP4:01   RP5:01   RP6:01   ")}},
        {"100: table 100 empty lists the ports of 301 with the item text of code 0", 100, 38,
         [&](ReportSite &s) {
             s.texts(100, {2}, {0});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("301"), QStringLiteral("3|0|0|0|0|0|0\n"));
         },
         {QStringLiteral("( 203) c2 : i0               RP1:01   RP2:01   RP3:01   RP4:01   RP5:01   RP6:01   ")}},
    });
}

TEST(ExtensionReports, KeyProgrammingGolden)
{
    ReportSite s(38);
    // Feature names: the last applicable row of an id wins; id 2 applies
    // on another kind only.
    s.site.layout().execute(QStringLiteral("DELETE FROM item_info WHERE mmc_no = 7223"));
    AddRows(s.site.layout(), QStringLiteral("item_info"),
            QStringLiteral("7223|1|First|%1|%2|x|%3\n7223|1|Feat1|%1|%2|x|%3\n7223|2|Other|%1|%4|x|%3\n")
                .arg(kAll50, kAll40, kAllVersions, OnlyKind(5).split(u'|')[1]));
    // Port 1 has a station but device 255; port 3 has a device but no station.
    s.rows(QStringLiteral("724"), QStringLiteral("0|1|201|\n1|255|202|\n2|1|203|\n3|1|\\N|\n"));
    s.rows(QStringLiteral("722"), QStringLiteral("0|0|1|5\n0|1|1|12\n0|2|2|\\N\n0|3|1|-32768\n0|4|1|7\n0|5|1|100\n"
                                                 "1|0|1|1\n2|9|1|3\n2|8|255|1\n3|0|1|1\n"));
    EXPECT_EQ(s.run(722),
              (QStringList{QStringLiteral("( 201) "),
                           QStringLiteral(" 01(Feat1      5      )     02(Feat1      12     )     03(                  )     "),
                           QStringLiteral(" 04(Feat1             )     05(Feat1      7      )     06(Feat1      100    )     "),
                           QStringLiteral(" "),
                           QStringLiteral("( 203) "),
                           QStringLiteral(" 10(Feat1      3      )     ")}));

}

TEST(TrunkReports, Golden)
{
    const QString ports = QStringLiteral("10|1|51|\n11|1|52|\n12|1|\\N|\n13|1|53|\n");
    RunCases({
        {"404: a port of 405 only is not listed; no station, no line", 404, 38,
         [&](ReportSite &s) {
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("404"), QStringLiteral("10|Sales\n11|\n12|Hidden\n"));
             s.rows(QStringLiteral("405"), QStringLiteral("10|Desc\n13|Only405\n"));
         },
         {QStringLiteral("(  51) Name : Sales               Text : Desc"),
          QStringLiteral("(  52) Name :                     Text : ")}},
        {"404 empty: the ports of 405 with empty names", 404, 38,
         [&](ReportSite &s) {
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("405"), QStringLiteral("10|Desc\n13|Only405\n"));
         },
         {QStringLiteral("(  51) Name : ") + Sp(20) + QStringLiteral("Text : Desc"),
          QStringLiteral("(  53) Name : ") + Sp(20) + QStringLiteral("Text : Only405")}},
        {"714 on kind 38: entry 0, pseudo-ports of both bases, B, unset values", 714, 38,
         [&](ReportSite &s) {
             s.texts(714, {1, 14, 15, 16, 17, 18}, {19, 20});
             // Port 153 is group port 5 (148 + 5); 163 (158 + 5) has no station.
             s.rows(QStringLiteral("724"), QStringLiteral("0|1|201|\n153|1|301|\n"));
             s.rows(QStringLiteral("714"),
                    QStringLiteral("0|0|3|123|0|5|5|0|7|\\N|\\N|2|3|4|1|0|255|1|Hello|4\n"
                                   "-32768|0|3|9|0\n"
                                   "1|0|255|\\N|2000|\\N|\\N|\\N|\\N|\\N|\\N|0|0|0|0|0|0|255|\\N|255\n"));
         },
         {QStringLiteral("(Tenant1)"),
          QStringLiteral("(1  ) c1 : 123") + Sp(29) + QStringLiteral("c14 : Hello"),
          Sp(6) + QStringLiteral("c17: 3           c16: 201         c15: i20         c18: 4"),
          Sp(6) + QStringLiteral("D1(301 )      D2(None)      D3(B   )      "),
          Sp(6) + QStringLiteral("D4(None)      D5(None)      D6(None)      "),
          QStringLiteral("(2  ) c1 : ") + Sp(32) + QStringLiteral("c14 : "),
          Sp(6) + QStringLiteral("c17:             c16: Special     c15: i19         c18: "),
          Sp(6) + QStringLiteral("D1(None)      D2(None)      D3(None)      "),
          Sp(6) + QStringLiteral("D4(None)      D5(None)      D6(None)      "),
          QStringLiteral("(Tenant2)NoData")}},
        {"714 type 3 on kind 1 adds the second base (5 + 326)", 714, 1,
         [&](ReportSite &s) {
             s.texts(714, {}, {});
             s.rows(QStringLiteral("724"), QStringLiteral("331|1|77|\n"));
             s.rows(QStringLiteral("714"), QStringLiteral("0|1|\\N|\\N|\\N|5|\\N|\\N|\\N|\\N|\\N|3\n"));
         },
         {QStringLiteral("(Tenant1)NoData"), QStringLiteral("(Tenant2)"),
          QStringLiteral("(1  ) ") + QStringLiteral(" : ").leftJustified(37) + QStringLiteral(" : "),
          Sp(6) + QStringLiteral(": ").leftJustified(17) + QStringLiteral(": None").leftJustified(17) +
              QStringLiteral(": ").leftJustified(17) + QStringLiteral(": "),
          Sp(6) + QStringLiteral("D1(77  )      D2(None)      D3(None)      "),
          Sp(6) + QStringLiteral("D4(None)      D5(None)      D6(None)      ")}},
        {"7141 on kind 18: entry 0 right-aligned, 137 is B, unset item is code 0", 7141, 18,
         [&](ReportSite &s) {
             s.texts(7141, {1, 2, 3, 4, 5, 6}, {0});
             s.rows(QStringLiteral("724"), QStringLiteral("0|1|201|\n4|1|\\N|\n"));
             s.rows(QStringLiteral("7141"), QStringLiteral("0|0|3|555|0|137|255|Bob\n-32768|0|1|1|0|0|0|x\n"
                                                           "1|0|\\N|\\N|4|-32768|\\N|\\N\n"));
         },
         {QStringLiteral("(Tenant1) "),
          QStringLiteral("(  1) c1: 555") + Sp(30) + QStringLiteral("c4: Bob"),
          Sp(6) + QStringLiteral("c2: 201        c3: B          c6: 3          c5: i0         "),
          QStringLiteral("(  2) c1: ") + Sp(33) + QStringLiteral("c4: "),
          Sp(6) + QStringLiteral("c2:            c3:            c6:            c5: i0         "),
          QStringLiteral("(Tenant2) NoData")}},
    });
}

TEST(GroupReports, PickupGolden)
{
    RunCases({
        {"302: seven listed ports make six and one; group 0 shows 1, unset None", 302, 38, [](ReportSite &s) {
             s.rows(QStringLiteral("724"), QStringLiteral("0|1|201|\n1|1|2|\n2|1|\\N|\n3|1|203|\n4|1|204|\n5|1|205|\n"
                                                          "6|1|206|\n7|1|2007|\n"));
             s.rows(QStringLiteral("302"), QStringLiteral("0|0\n1|-32768\n2|3\n3|\\N\n4|4\n5|5\n6|6\n7|19\n"));
         },
         {QStringLiteral("( 201) 1      (   2) None   ( 203) None   ( 204) 5      ( 205) 6      ( 206) 7      "),
          QStringLiteral("(2007) 20     ")}},
    });
}

TEST(GroupReports, StationGroupsGolden)
{
    // Kind 34: 48 places; group 0's own port is 1512 + 0.  Group 1's own
    // port has no station: the group is left out.
    ReportSite s(34);
    s.texts(601, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 10, 20, 22});
    s.rows(QStringLiteral("724"), QStringLiteral("1512|1|600|\n1513|1|\\N|\n100|1|2100|\n101|1|\\N|\n102|1|2102|\n"));
    QStringList f(64, QStringLiteral("\\N"));
    f[0] = QStringLiteral("0");
    f[1] = QStringLiteral("0");
    f[2] = QStringLiteral("1");
    f[3] = QStringLiteral("255");
    f[4] = QStringLiteral("3");
    f[6] = QStringLiteral("-32768");
    f[7] = QStringLiteral("100");
    f[8] = QStringLiteral("-32768");
    f[9] = QStringLiteral("101");
    f[10] = QStringLiteral("102");
    f[55] = QStringLiteral("Sales");
    f[57] = QStringLiteral("2");
    f[58] = QStringLiteral("255");
    QStringList g = f;
    g[1] = QStringLiteral("1");
    s.rows(QStringLiteral("601"), f.join(u'|') + u'\n' + g.join(u'|') + u'\n');

    QStringList expected{
        QStringLiteral("(Tenant1)"),
        QStringLiteral("(600 ) c2         : Sales"),
        Sp(7) + QStringLiteral("c3         : i1                    c5             : 3"),
        Sp(7) + QStringLiteral("c4         : i10                   c6             : 35"),
        Sp(7) + QStringLiteral("c7         : None                  c8             : 0"),
        Sp(7) + QStringLiteral("c9         : i22                   c10            : i20"),
        Sp(7) + QStringLiteral("Member     : 01(2100)   02(None)   03(None)   04(2102)   05(None)   "),
    };
    for (int first = 6; first <= 46; first += 5) {
        QString line = Sp(20);
        for (int k = first; k < first + 5 && k <= 48; ++k)
            line += QStringLiteral("%1(None)   ").arg(k, 2, 10, QLatin1Char('0'));
        expected << line;
    }
    expected << QStringLiteral("(Tenant2)NoData");
    EXPECT_EQ(s.run(601), expected);
    EXPECT_EQ(expected.size(), 1 + 5 + 10 + 1);   // the 48 places make ten lines: 9 of 5 and one of 3

    // Kinds 17 and 18: table 6011, own port 32 + group, 8 places on 5 + 3,
    // line 4 without a second value, no fifth line.
    ReportSite small(17);
    small.texts(6011, {2, 3, 4, 5, 6, 7}, {0, 10});
    small.rows(QStringLiteral("724"), QStringLiteral("32|1|\\N|700\n100|1|2100|2200\n"));
    small.rows(QStringLiteral("6011"), QStringLiteral("1|0|\\N|\\N|\\N|\\N|100|100|\\N|\\N|\\N|\\N|\\N|\\N|100|Ops\n"));
    EXPECT_EQ(small.run(6011),
              (QStringList{QStringLiteral("(Tenant1)NoData"), QStringLiteral("(Tenant2)"),
                           QStringLiteral("(700 ) c2         : Ops"),
                           Sp(7) + QStringLiteral("c3         : i0                    c5             : 0"),
                           Sp(7) + QStringLiteral("c4         : i10                   c6             : 35"),
                           Sp(7) + QStringLiteral("c7         : 2200                  "),
                           Sp(7) + QStringLiteral("Member     : 1(2200)    2(None)    3(None)    4(None)    5(None)    "),
                           Sp(20) + QStringLiteral("6(None)    7(None)    8(2200)    ")}));
}

TEST(PageZoneReports, MembersAndZonesByKind)
{
    auto zone = [](int t, int z, int members, const QString &first) {
        QStringList f{QString::number(t), QString::number(z), first};
        for (int m = 2; m <= members; ++m)
            f << QStringLiteral("-32768");
        return f.join(u'|') + u'\n';
    };
    auto none = [](int from, int to, bool twoDigits) {
        QString s;
        for (int m = from; m <= to; ++m)
            s += (QString(twoDigits ? QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) : QString::number(m)) +
                  QStringLiteral("(None)")).leftJustified(11);
        return s;
    };
    const QString ports = QStringLiteral("100|1|201|301\n101|1|202|\n");

    // Kind 38: 99 members on 16 lines of six and one of three; zone 4 is
    // headed " : 0"; the second tenant shows tenant2_no.
    {
        ReportSite s(38);
        s.texts(604, {1}, {});
        s.rows(QStringLiteral("724"), ports);
        s.rows(QStringLiteral("604"), zone(0, 0, 99, QStringLiteral("100")) + zone(1, 2, 99, QStringLiteral("101")));
        const QStringList lines = s.run(604);
        ASSERT_EQ(lines.size(), 10 + 8 + 2 * 17);   // headings, empty zones, two zones of 17 lines
        EXPECT_EQ(lines[0], QStringLiteral("(Tenant1) c1 : 1"));
        EXPECT_EQ(lines[1], QStringLiteral("Member : 01(201 )   ") + none(2, 6, true));
        EXPECT_EQ(lines[2], Sp(9) + none(7, 12, true));
        EXPECT_EQ(lines[17], Sp(9) + none(97, 99, true));
        EXPECT_EQ(lines[18], QStringLiteral("(Tenant1) c1 : 2"));
        EXPECT_EQ(lines[19], QStringLiteral("NoData"));
        EXPECT_EQ(lines[24], QStringLiteral("(Tenant1) c1 : 0"));
        EXPECT_EQ(lines[30], QStringLiteral("(Tenant2) c1 : 3"));
        // Port 101 has a station only in tenant 1.
        EXPECT_EQ(lines[31], QStringLiteral("Member : 01(None)   ") + none(2, 6, true));
    }
    RunCases({
        {"604 on kind 20: twelve members and a line of nine blanks; zone 4 headed *", 604, 20,
         [&](ReportSite &s) {
             s.texts(604, {1}, {});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("604"), zone(0, 4, 99, QStringLiteral("100")));
         },
         [&] {
             QStringList l;
             for (int t = 1; t <= 2; ++t)
                 for (int z = 1; z <= 5; ++z) {
                     l << QStringLiteral("(Tenant%1) c1 : %2").arg(t).arg(z == 5 ? QStringLiteral("*") : QString::number(z));
                     if (t == 1 && z == 5)
                         l << QStringLiteral("Member : 01(201 )   ") + none(2, 6, true) << Sp(9) + none(7, 12, true) << Sp(9);
                     else
                         l << QStringLiteral("NoData");
                 }
             return l;
         }()},
        {"604 on kind 18: four members on one line", 604, 18,
         [&](ReportSite &s) {
             s.texts(604, {1}, {});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("604"), zone(1, 0, 99, QStringLiteral("100")));
         },
         [&] {
             QStringList l;
             for (int t = 1; t <= 2; ++t)
                 for (int z = 1; z <= 5; ++z) {
                     l << QStringLiteral("(Tenant%1) c1 : %2").arg(t).arg(z == 5 ? QStringLiteral("*") : QString::number(z));
                     l << (t == 2 && z == 1 ? QStringLiteral("Member : 01(301 )   ") + none(2, 4, true) : QStringLiteral("NoData"));
                 }
             return l;
         }()},
        {"605 on kind 38: zones 5 to 8, eight members on two lines and nine blanks", 605, 38,
         [&](ReportSite &s) {
             s.texts(605, {1}, {});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("605"), zone(0, 7, 8, QStringLiteral("100")));
         },
         [&] {
             QStringList l;
             for (int t = 1; t <= 2; ++t)
                 for (int z = 5; z <= 8; ++z) {
                     l << QStringLiteral("(Tenant%1) c1 : %2").arg(t).arg(z);
                     if (t == 1 && z == 7)
                         l << QStringLiteral("Member : 1(201 )    ") + none(2, 4, false) << Sp(9) + none(5, 8, false) << Sp(9);
                     else
                         l << QStringLiteral("NoData");
                 }
             return l;
         }()},
        {"605 on kind 18: zone 5 only, both members on one line", 605, 18,
         [&](ReportSite &s) {
             s.texts(605, {1}, {});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("605"), zone(0, 5, 8, QStringLiteral("100")));
         },
         {QStringLiteral("(Tenant1) c1 : 5"), QStringLiteral("Member : 1(201 )    2(None)    "),
          QStringLiteral("(Tenant2) c1 : 5"), QStringLiteral("NoData")}},
    });
}

TEST(TableReports, HolidaysGolden)
{
    auto entries = [](int from, int to, const QMap<int, QString> &dates = {}) {
        QString s;
        for (int k = from; k <= to; ++k)
            s += (QStringLiteral("%1: ").arg(k, 2, 10, QLatin1Char('0')) + dates.value(k)).leftJustified(12);
        return s;
    };
    RunCases({
        {"512 on kind 38: dates in entries 0 and 2; a tenant without dates (255) shows 1", 512, 38,
         [](ReportSite &s) {
             s.texts(512, {301}, {});
             s.rows(QStringLiteral("512"), QStringLiteral("0|0|3|15\n0|1|12|255\n0|2|12|5\n0|200|255|\\N\n"));
         },
         {QStringLiteral("(Tenant1) c301 : 1"), entries(1, 1, {{1, "03-15"}}) + entries(2, 2) + entries(3, 3, {{3, "12-05"}}) + entries(4, 7),
          entries(8, 14), entries(15, 20), QStringLiteral("(Tenant2) NoData")}},
        {"512 on kind 34: sixty entries on 8 lines of 7 and one of 4; no row 200 shows None", 512, 34,
         [](ReportSite &s) {
             s.texts(512, {301}, {});
             s.rows(QStringLiteral("512"), QStringLiteral("1|59|11|25\n1|200|4|\\N\n0|200|\\N|\\N\n0|5|1|1\n"));
         },
         [&] {
             QStringList l{QStringLiteral("(Tenant1) c301 : 1")};
             for (int k = 1; k <= 57; k += 7)
                 l << (k == 57 ? entries(57, 60) : entries(k, k + 6, {{6, "01-01"}}));
             l << QStringLiteral("(Tenant2) c301 : 5");
             for (int k = 1; k <= 57; k += 7)
                 l << (k == 57 ? entries(57, 60, {{60, "11-25"}}) : entries(k, k + 6));
             return l;
         }()},
        {"512 on kind 17: the heading alone", 512, 17,
         [](ReportSite &s) {
             s.texts(512, {301}, {});
             s.rows(QStringLiteral("512"), QStringLiteral("0|200|1|\\N\n"));
         },
         {QStringLiteral("(Tenant1) "), entries(1, 7), entries(8, 14), entries(15, 20), QStringLiteral("(Tenant2) NoData")}},
    });
}

TEST(TableReports, SpeedDialAndCodesGolden)
{
    const QString ports = QStringLiteral("0|1|201|\n1|1|202|\n2|1|203|\n3|1|\\N|\n4|1|204|\n5|1|205|\n6|1|206|\n7|1|207|\n");
    RunCases({
        {"606 on kind 38: the selector row is 9999 and not listed; seven ports make six and one", 606, 38,
         [&](ReportSite &s) {
             s.texts(606, {301}, {});
             s.rows(QStringLiteral("724"), ports + QStringLiteral("9999|1|999|\n"));
             s.rows(QStringLiteral("606"), QStringLiteral("0|5\n1|255\n2|\\N\n3|4\n4|1\n5|2\n6|3\n7|20\n9999|5\n"));
         },
         {QStringLiteral("c301 = 50"),
          QStringLiteral("( 201) 50   ( 202) 10   ( 203) 10   ( 204) 10   ( 205) 20   ( 206) 30   "),
          QStringLiteral("( 207) 200  ")}},
        {"606 on kind 1: the selector row is 999; unset gives 200", 606, 1,
         [&](ReportSite &s) {
             s.texts(606, {301}, {});
             s.rows(QStringLiteral("724"), ports);
             s.rows(QStringLiteral("606"), QStringLiteral("999|255\n0|1\n"));
         },
         {QStringLiteral("c301 = 200"), QStringLiteral("( 201) 10   ")}},
        {"707: entry 0 shows 1, a Null code 15 blanks, class 255 shows 1 and 3 shows 4", 707, 38,
         [](ReportSite &s) {
             s.texts(707, {1, 2}, {});
             s.rows(QStringLiteral("707"), QStringLiteral("0|0|1234|3\n-32768|0|9|1\n1|0|\\N|255\n"));
         },
         {QStringLiteral("(Tenant1) "), QStringLiteral("(1  ) c1 : 1234           c2 : 4"),
          QStringLiteral("(2  ) c1 : ") + Sp(15) + QStringLiteral("c2 : 1"), QStringLiteral("(Tenant2) NoData")}},
        {"708: five and two codes; a blank code is left out and not counted", 708, 38,
         [](ReportSite &s) {
             s.rows(QStringLiteral("708"), QStringLiteral("0|0|11\n1|0| \n2|0|22\n3|0|33\n4|0|44\n5|0|55\n"
                                                          "0|1|66\n1|1|77\n-32768|1|88\n"));
         },
         {QStringLiteral("(Tenant1) "),
          QStringLiteral("(1  ) 11               (3  ) 22               (4  ) 33               (5  ) 44               "),
          QStringLiteral("(6  ) 55               "), QStringLiteral("(Tenant2) "),
          QStringLiteral("(1  ) 66               (2  ) 77               ")}},
        {"728: entry 0 shows 0; no number, no line; no name ends with its caption", 728, 38,
         [](ReportSite &s) {
             s.texts(728, {1, 2}, {});
             s.rows(QStringLiteral("728"), QStringLiteral("0|5551234|Bob\n1||NoNum\n2|777|\\N\n"));
         },
         {QStringLiteral("(0   ) c1: 5551234") + Sp(21) + QStringLiteral("c2: Bob"),
          QStringLiteral("(2   ) c1: 777") + Sp(25) + QStringLiteral("c2: ")}},
        {"728 whose only row has no number: the no-data line, not an empty page", 728, 38,
         [](ReportSite &s) { s.rows(QStringLiteral("728"), QStringLiteral("0||x\n")); }, {QStringLiteral("NoData")}},
    });
}
