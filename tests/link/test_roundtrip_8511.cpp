// The texts of 8511 against the exchange simulator.  The program is offered
// on the system kinds 1-16 and 30-37 only, so the simulator plays such an
// exchange (its model code); the tool goes on line only to exchanges of its
// own kind, and this test replaces that one check so that the rest of the
// log-in, the start-up downloads and the table's transfer run as they do.
#include "linkfixture.h"
#include "programs/golden.h"

#include "link/online.h"

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr int16_t kMsg8511 = 293;

// A system kind that offers 8511 and the model code that names it at log-in.
struct KindCase {
    const char *name;
    quint8 modelCode;
    int16_t kind;
};

class RoundTrip8511 : public LinkFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    std::function<bool()> ownKindCheck;

    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        sim.setModelCode(GetParam().modelCode);
        ownKindCheck = link::onLineServices().checkSystemId;
        link::onLineServices().checkSystemId = [] { return true; };
    }
    void TearDown() override
    {
        link::onLineServices().checkSystemId = ownKindCheck;
        LinkFixture::TearDown();
    }
};

TEST_P(RoundTrip8511, UploadThenDownloadGivesTheSameRows)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    // The kind the tool took from the log-in reply.
    ASSERT_EQ(st->SystemKind, GetParam().kind);

    const QString table = QStringLiteral("8511");
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [8511]"));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/link/texts_8511.dbt"), {table});
    const auto before = rows(table);
    ASSERT_EQ(before.size(), 6);
    expectRoundTrip(kMsg8511, table);
    // Every record reached the exchange in the program's own layout (the
    // entry and five texts of 16 bytes), and the texts came back as they went.
    EXPECT_EQ(sim.store(kMsg8511).size(), before.size());
    EXPECT_EQ(sim.programStore().recordSize(kMsg8511), 81);
    EXPECT_EQ(rows(table), before);
}

const KindCase kKinds[] = {
    {"Kind1", 16, 1},
    {"Kind30", 160, 30},
    {"Kind37", 179, 37},
};

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip8511, ::testing::ValuesIn(kKinds),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
