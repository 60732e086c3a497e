// The device column of a downloaded port and device map: the card map's
// device of the port, else the device of the port range, else none.
#include "core/state.h"
#include "support/testsupport.h"
#include "transfer/portmapdevices.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

TEST(PortMapDevices, CardMapThenPortRangeThenNone)
{
    QTemporaryDir dir;
    app::ScopedState st;
    st->SystemKind = 38;
    auto layout = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
    test::LoadDbtText(*layout, QStringLiteral(
        "table port_info\ncol syskind byte\ncol cabinet integer\ncol slot byte\ncol type byte\n"
        "col start integer\ncol end integer\nrows\n"
        "9|1|0|58|10|19\n"          // a range of kind 38 with device 58
        "9|200|0|102|20|29\n"       // a port group, not a cabinet: not consulted
        "3|1|0|77|30|39\n"));       // another family of kinds
    st->SheetInfoDb = std::move(layout);
    auto program = db::Database::create(dir.filePath(QStringLiteral("site.qzd")));
    test::LoadDbtText(*program, QStringLiteral(
        "table 724\ncol port_no integer\ncol device byte\ncol tenant1_no text(4)\ncol tenant2_no text(4)\nkey port_no\n"
        "rows\n5|\\N|201|\n12|\\N|202|\n25|\\N|203|\n35|\\N|204|\nend\n"
        "table 9991\ncol port_no integer\ncol device_id byte\nkey port_no\nrows\n5|9\n12|11\n"));

    transfer::CompletePortMapDevices(*program);

    struct Case { int port; int device; };
    const Case cases[] = {{5, 9}, {12, 11}, {25, 255}, {35, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(program->scalar(QStringLiteral("SELECT device FROM 724 WHERE port_no = ?"), {c.port}).toInt(), c.device)
            << c.port;
    // Without the card map, the port range decides.
    program->execute(QStringLiteral("DELETE FROM 9991"));
    transfer::CompletePortMapDevices(*program);
    EXPECT_EQ(program->scalar(QStringLiteral("SELECT device FROM 724 WHERE port_no = 12")).toInt(), 58);
}

} // namespace
