// 722 and 724 against a port map of their own: a port whose device is unset
// writes nothing in either, and a feature pseudo-port (device 104) takes its
// name from program 724's item_info rows by its offset from the kind's base.
#include "dumpsite.h"

using namespace dravin;
using namespace dravin::test;

namespace {

const char *kLayout = R"(
table lang_table
col lang_id integer
col english memo
key lang_id
rows
2247|No data.
8000|Tenant
10000|None
end

table item_info
col mmc_no integer
col id integer
col name text(50)
col country text(64)
col System text(64)
col info text(20)
col Version text(10)
rows
724|2| Park |11|1111111111111111111111111111111111111111||0000099999
7223|5|Dial|11|1111111111111111111111111111111111111111||0000099999
end

table device_define
col device_id byte
col name text(30)
rows
1|Phone
end

table port_info
col syskind byte
col cabinet integer
col slot byte
col type byte
col start integer
col end integer
col country text(64)
col system text(50)
rows
9|200|255|200|0|200|11|All
end
)";

// Port 1 has a station but no device; port 170 is feature 2 on kind 38
// (base 168).
const char *kProgram = R"(
table 724
col port_no integer
col device byte
col tenant1_no text(4)
col tenant2_no text(4)
rows
0|1|201|\N
1|255|202|302
2|\N|203|
170|104|\N|\N
end

table 722
col port_no integer
col key_no integer
col code byte
col value integer
rows
0|0|5|1
1|0|5|2
2|0|5|3
end
)";

TEST(DumpPortMap, PortsWithoutADeviceAreLeftOutAndPseudoPortsAreNamed)
{
    DumpSite site(38, 0);
    site.layoutText(QString::fromLatin1(kLayout));
    site.programText(QString::fromLatin1(kProgram));
    const QStringList got = Unix(site.blocks({722, 724})).split(u'\n');
    const QStringList expected{
        QStringLiteral("[ MMC 722 ]"),
        QStringLiteral("( 201) "),
        QStringLiteral(" 01(Dial       1      )     "),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral("[ MMC 724 ]"),
        QStringLiteral("(All)"),
        QStringLiteral(" (0   )Phone            Tenant1 : 201       Tenant2 : None"),
        QStringLiteral(" (170 )Park             Tenant1 : None      Tenant2 : None"),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
    };
    EXPECT_EQ(got, expected);
}

} // namespace
