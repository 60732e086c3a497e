// Bulk download and upload against the simulator: the message lists and
// their companions, the order and phase bytes on the link, a cancel or a
// dropped connection in the middle of a run (what the file then holds and
// where the tool stands), refused and empty messages reported at the end,
// an upload stopped by a text its code page cannot carry, and an upload
// whose settings restart the exchange.
#include "bulkfixture.h"
#include "files/oldersitefile.h"

#include "files/sitefiles.h"
#include "files/versionup.h"
#include "transfer/comparequeries.h"

#include <QFile>

#include <iostream>

using namespace dravin;
using namespace dravin::test;
using link::LoadMessage;
using link::MessageOutcome;

namespace {

app::MmcListEntry item(int16_t msgId, int16_t mmcNo, const QString &title, bool chosen = true)
{
    app::MmcListEntry e;
    e.msg_id = msgId;
    e.mmc_no = mmcNo;
    e.text = title;
    e.selected = chosen ? 255 : 0;
    return e;
}

QList<int> ids(const QVector<LoadMessage> &list)
{
    QList<int> out;
    for (const LoadMessage &m : list)
        out << m.msgId;
    return out;
}

class BulkLists : public LinkFixture {};

TEST_F(BulkLists, CompanionsFollowTheirMarksInEachKindOfRun)
{
    using L = QList<int>;
    const L upFixed{144, 145, 118, 18, 130, 141, 140};
    const L downFixed{144, 145, 118, 130, 141, 18, 140};
    struct Case {
        const char *what;
        int16_t dbVersion;
        QVector<app::MmcListEntry> items;
        L upload, download, verify;
    };
    const Case cases[] = {
        {"nothing chosen", 375, {item(1, 100, "100 a", false)}, upFixed, downFixed, upFixed},
        {"105 and 705", 375, {item(6, 105, "105 a"), item(60, 705, "705 b")}, upFixed + L{111, 6, 60},
         downFixed + L{6, 60}, upFixed + L{111, 6, 60}},
        {"705 alone", 375, {item(60, 705, "705 b")}, upFixed + L{111, 60}, downFixed + L{60}, upFixed + L{111, 60}},
        {"750 on 201", 201, {item(70, 750, "750 d")}, upFixed + L{70}, downFixed + L{70}, upFixed + L{70}},
        {"750 on 202", 202, {item(70, 750, "750 d")}, upFixed + L{241, 70}, downFixed + L{241, 70},
         upFixed + L{241, 70}},
        {"864 among others", 375, {item(250, 864, "864 p"), item(6, 105, "105 a")}, upFixed + L{111, 6, 250},
         downFixed + L{250, 6}, upFixed + L{250, 111, 6}},
        {"217 then 301", 375, {item(18, 217, "217 n"), item(40, 301, "301 s")}, upFixed + L{18, 40},
         downFixed + L{18, 40}, upFixed + L{18, 40}},
        {"301 alone", 375, {item(40, 301, "301 s"), item(41, 310, "310 t")}, upFixed + L{40, 41},
         downFixed + L{40, 18, 41}, upFixed + L{40, 41}},
        {"411 and 416", 375, {item(50, 411, "411 x"), item(51, 416, "416 y")}, upFixed + L{50, 51},
         downFixed + L{50, 51}, upFixed + L{50, 51}},
        {"416 alone, 607 and 741", 375, {item(51, 416, "416 y"), item(52, 607, "607 g"), item(53, 741, "741 h")},
         upFixed + L{51, 52, 53}, downFixed + L{51, 57, 52, 163, 53}, upFixed + L{51, 52, 53}},
        {"425 and 722", 375, {item(54, 425, "425 k"), item(55, 722, "722 m")}, upFixed + L{71, 54, 117, 55},
         downFixed + L{54, 55}, upFixed + L{71, 54, 117, 55}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        st->DbVersion = c.dbVersion;
        bool has864 = false;
        EXPECT_EQ(ids(link::BuildUploadList(c.items, &has864)), c.upload);
        EXPECT_EQ(has864, c.upload.last() == 250);
        EXPECT_EQ(ids(link::BuildDownloadList(c.items)), c.download);
        EXPECT_EQ(ids(link::BuildVerifyList(c.items)), c.verify);
    }
    // The line of 57 follows the country; 18's fixed line too.
    const QVector<app::MmcListEntry> only416{item(51, 416, "416 y")};
    for (auto [country, text57, text18] : {std::tuple{0, 4364, 4300}, {1, 4061, 4027}, {3, 4512, 4500},
                                           {20, 4512, 4500}, {21, 4512, 4300}}) {
        st->CountryCode = static_cast<int16_t>(country);
        const auto list = link::BuildDownloadList(only416);
        ASSERT_FALSE(list.isEmpty()) << country;
        EXPECT_EQ(list.last().line, text(text57)) << country;
        EXPECT_EQ(list.at(5).line, text(text18)) << country;
    }
}

TEST_F(BulkLists, GroupsShowItemsByTheirTitlesAndAllSelectReachesEveryGroup)
{
    link::LoadItemSelection sel(2, {item(1, 100, "100 a"), item(2, 7141, "7141 b"), item(3, 801, "801 c")});
    EXPECT_EQ(sel.groups().size(), 9);
    ASSERT_EQ(sel.rowsOfGroup(700).size(), 1);
    EXPECT_EQ(sel.rowsOfGroup(700).first().number, 714);
    sel.setAll(false);
    for (int g : sel.groups())
        for (const auto &row : sel.rowsOfGroup(g))
            EXPECT_FALSE(row.selected);
    sel.setSelected(2, true);
    EXPECT_TRUE(sel.isSelected(2));
    sel.setVerifyAfterUpload(true);
    EXPECT_FALSE(sel.verifyAfterUpload());   // a download has no verification
    st->UserMode = app::ADMIN;
    ASSERT_FALSE(sel.groups().isEmpty());
    EXPECT_EQ(sel.groups().last(), 700);
}

TEST_F(BulkLists, TheElapsedTimeReadsMinutesAndSecondsUnpadded)
{
    EXPECT_TRUE(link::ElapsedTimeText(2262, 125'900).endsWith(QStringLiteral(" [ 2 : 5 ]")));
    EXPECT_TRUE(link::ElapsedTimeText(2260, 32'767'000).endsWith(QStringLiteral(" [ 546 : 7 ]")));
    EXPECT_TRUE(link::ElapsedTimeText(2260, 32'768'000).isEmpty());
    EXPECT_EQ(link::PhaseTimeText(65'000), QStringLiteral("1 : 5"));
}

// The headline above the end report: completed when every message that
// applies to the site was done; else that some were not, or that nothing
// was.  A message without a table of the site's kind, or one the exchange
// has no data for, does not apply.
TEST_F(BulkLists, TheHeadlineSaysWhetherEverySomeOrNoMessageWasDone)
{
    using O = MessageOutcome;
    struct Case {
        const char *what;
        int mode;
        QVector<O> outcomes;
        int16_t headline;
    };
    const Case cases[] = {
        {"download, all done", 2, {O::Done, O::Done}, 2262},
        {"upload, done and nothing to send", 1, {O::Done, O::NotSent}, 2260},
        {"download, one refused", 2, {O::Done, O::Refused}, 30350},
        {"download, one without layout", 2, {O::NoLayout, O::Done}, 2262},
        {"download, one without data", 2, {O::Done, O::NoData}, 2262},
        {"download, one without its table in the file", 2, {O::Done, O::NoTable}, 30350},
        {"download, one without layout and one refused", 2, {O::NoLayout, O::Refused, O::Done}, 30350},
        {"upload, one busy", 1, {O::Busy, O::Done}, 30351},
        {"download, all refused", 2, {O::Refused, O::Refused}, 30352},
        {"download, no data", 2, {O::NoData}, 30352},
        {"download, no message", 2, {}, 30352},
        {"upload, nothing chosen", 1, {O::NoneChosen}, 30353},
    };
    for (const Case &c : cases) {
        link::BulkRun run;
        run.transferMode = c.mode;
        run.outcomes = c.outcomes;
        run.finished = true;
        EXPECT_EQ(link::FinishedRunHeadline(run), c.headline) << c.what;
        EXPECT_FALSE(text(c.headline).isEmpty()) << c.what;
    }
}

class BulkRuns : public BulkFixture {};

// A download in which the exchange refused every message says
// in its headline that nothing was downloaded.
TEST_F(BulkRuns, ADownloadRefusedWholeSaysNothingWasDownloaded)
{
    const QString site = newSite(QStringLiteral("site"));
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Refuse;
    refuse.times = sim::Fault::kAlways;
    sim.addFault(refuse);
    beginTransfer(2, site);
    link::LoadItemSelection sel(2, {});
    auto view = std::make_unique<RecordingView>();
    RecordingView *v = view.get();
    link::RunLoadItems(true, sel, [v] { return v; }, {});
    ASSERT_FALSE(dialogs->messages.isEmpty());
    const QString end = dialogs->messages.last().text;
    EXPECT_TRUE(end.startsWith(text(30352) + QStringLiteral("\r\n"))) << end.toStdString();
    EXPECT_FALSE(end.contains(text(2262))) << end.toStdString();
    EXPECT_TRUE(end.contains(text(18005))) << end.toStdString();
    EXPECT_EQ(st->TransferMode, 0);
}

// The order and the phase bytes of both kinds of run on the
// link, printed as a table of the first and last message of each phase.
TEST_F(BulkRuns, OrderAndPhasesOnTheLinkFollowTheList)
{
    const QString source = newSite(QStringLiteral("source"));
    {
        auto file = files::OpenSiteFile(source);
        populate(*file);
        // The first message of the list (144, the card map's slots) and the
        // last (864, put last) carry records too.
        file->execute(QStringLiteral("DELETE FROM [999]"));
        for (const QByteArray &r : sim.store(144))
            file->execute(QStringLiteral("INSERT INTO [999] VALUES (?,?,?)"),
                          {int(uint8_t(r[0])), int(uint8_t(r[1])), int(uint8_t(r[2]))});
        file->execute(QStringLiteral("DELETE FROM [864]"));
        file->execute(QStringLiteral("INSERT INTO [864] DEFAULT VALUES"));
    }
    const auto upItems = allItems(1);
    beginTransfer(1, source);
    const QVector<LoadMessage> upList = link::BuildUploadList(upItems);
    RecordingView upView;
    sim.clearTraffic();
    const link::BulkRun up = link::RunBulkUpload(upList, upView);
    ASSERT_TRUE(up.finished) << lastMessage().toStdString();
    link::FinishBulkTransfer();

    // Every message with records went out, in list order, its phase byte
    // chosen by its position in the list.
    QList<std::pair<int, int>> expected;
    for (int j = 0; j < upList.size(); ++j) {
        if (up.outcomes[j] == MessageOutcome::Done)
            expected << std::pair{int(upList[j].msgId), j == 0 ? 0xF2 : j == upList.size() - 1 ? 0xF4 : 0xF3};
    }
    const auto sent = uploadedMessages();
    EXPECT_EQ(sent, expected);
    ASSERT_GE(sent.size(), 10);

    const QString target = newSite(QStringLiteral("target"));
    beginTransfer(2, target);
    const QVector<LoadMessage> downList = link::BuildDownloadList(allItems(2));
    RecordingView downView;
    sim.clearTraffic();
    const link::BulkRun down = link::RunBulkDownload(downList, downView);
    ASSERT_TRUE(down.finished) << lastMessage().toStdString();
    link::FinishBulkTransfer();
    QList<int> requested;
    for (const Sent &s : requests())
        requested << s.id;
    EXPECT_EQ(requested, ids(downList));

    std::cout << "| run | phase | messages | first | last |\n|---|---|---|---|---|\n";
    const auto row = [](const char *run, const char *phase, const QList<int> &list) {
        if (!list.isEmpty())
            std::cout << "| " << run << " | " << phase << " | " << list.size() << " | " << list.first() << " | "
                      << list.last() << " |\n";
    };
    QList<int> f2, f3, f4;
    for (const auto &[id, phase] : sent)
        (phase == 0xF2 ? f2 : phase == 0xF3 ? f3 : f4) << id;
    row("upload", "F2", f2);
    row("upload", "F3", f3);
    row("upload", "F4", f4);
    row("download", "requests", requested);
    std::cout << "upload list " << upList.size() << " messages, sent " << sent.size() << "\n";
}

// Cancel after message k and a connection closed at message k: nothing
// after k goes out, and the file's later tables stay as they were.
TEST_F(BulkRuns, ACancelOrALostLinkStopsAfterItsMessage)
{
    const QString site = newSite(QStringLiteral("site"));
    const QStringList watched{QStringLiteral("999"), QStringLiteral("9991"), QStringLiteral("724"),
                              QStringLiteral("802")};
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "connection closed");
        if (!st->OnLine) {
            goOnLine();
            ASSERT_TRUE(onLine());
        }
        dialogs->messages.clear();
        QMap<QString, QStringList> before;
        for (const QString &t : watched)
            before[t] = tableRows(site, t);
        beginTransfer(2, site);
        const QVector<LoadMessage> list = link::BuildDownloadList({});   // 144 145 118 130 141 18 140
        const int k = 1;                                                  // message 145
        RecordingView view;
        QMetaObject::Connection hook;
        if (cancel) {
            // The user presses Cancel while message k is on its way.
            hook = QObject::connect(&sim, &sim::ExchangeSimulator::messageReceived, &sim,
                                    [&](int, const QByteArray &m) {
                                        if (sim::messageId(m) == list[k].msgId && sim::byteAt(m, 7) != 0xE1) {
                                            view.cancel = true;
                                            st->CancelRequest = true;
                                        }
                                    });
        } else {
            sim::Fault close;
            close.kind = sim::FaultKind::Close;
            close.msgId = list[k].msgId;
            sim.addFault(close);
        }
        sim.clearTraffic();
        const link::BulkRun run = link::RunBulkDownload(list, view);
        QObject::disconnect(hook);
        link::FinishBulkTransfer();
        const QString report = link::RunReport(run);

        QList<int> requested;
        for (const Sent &s : requests())
            requested << s.id;
        EXPECT_EQ(requested, (QList<int>{144, 145}));
        EXPECT_EQ(run.outcomes.at(0), MessageOutcome::Done);
        for (int j = 2; j < list.size(); ++j)
            EXPECT_EQ(run.outcomes.at(j), MessageOutcome::NotReached);
        EXPECT_EQ(st->TransferMode, 0);
        EXPECT_TRUE(report.contains(list[k].line)) << report.toStdString();
        if (cancel) {
            EXPECT_TRUE(run.cancelled);
            EXPECT_EQ(run.cancelledAfter, k);
            EXPECT_EQ(run.outcomes.at(k), MessageOutcome::Done);
            EXPECT_TRUE(report.startsWith(text(18004)));
            // On line, on the work database again.
            EXPECT_TRUE(st->OnLine);
            ASSERT_FALSE(mainWindow.modes.isEmpty());
            EXPECT_EQ(mainWindow.modes.last(), app::ModeOnLine);
            EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(link::WorkDbPath()));
        } else {
            EXPECT_EQ(run.stoppedAt, k);
            EXPECT_EQ(run.outcomes.at(k), MessageOutcome::LinkLost);
            EXPECT_TRUE(report.startsWith(text(18002)));
            ASSERT_FALSE(dialogs->messages.isEmpty());
            EXPECT_TRUE(dialogs->messages.first().text.startsWith(text(2227)));
            // Off line, the file closed: nothing in between.
            EXPECT_FALSE(st->OnLine);
            ASSERT_FALSE(mainWindow.modes.isEmpty());
            EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
            EXPECT_FALSE(st->ProgramDb);
        }
        // Message 144 replaced table 999 whole; 145's table (9991) and the
        // later ones are byte for byte as they were, also after a cancel
        // whose message k arrived (its table was replaced whole).
        EXPECT_EQ(tableRows(site, QStringLiteral("999")).size(), sim.store(144).size());
        for (const QString &t : {QStringLiteral("724"), QStringLiteral("802")})
            EXPECT_EQ(tableRows(site, t), before[t]) << t.toStdString();
        if (!cancel)
            EXPECT_EQ(tableRows(site, QStringLiteral("9991")), before[QStringLiteral("9991")]);
        else
            EXPECT_EQ(tableRows(site, QStringLiteral("9991")).size(), sim.store(145).size());
    }
}

TEST_F(BulkRuns, RefusedAndEmptyMessagesAreListedAtTheEnd)
{
    const QString site = newSite(QStringLiteral("site"));
    sim.removeStore(130);     // no data
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::Refuse;
    refuse.msgId = 141;
    sim.addFault(refuse);
    beginTransfer(2, site);
    link::LoadItemSelection sel(2, {});
    RecordingView *view = new RecordingView;
    std::unique_ptr<RecordingView> owned(view);
    link::RunLoadItems(true, sel, [view] { return view; }, {});
    EXPECT_TRUE(view->closed);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    const QString end = dialogs->messages.last().text;
    // Some messages were not done: the headline says so, not "completed".
    EXPECT_TRUE(end.startsWith(text(30350) + QStringLiteral("\r\n"))) << end.toStdString();
    EXPECT_TRUE(end.contains(text(18005) + QStringLiteral("\r\n5/7 ") + text(4196))) << end.toStdString();
    EXPECT_TRUE(end.contains(text(18006) + QStringLiteral("\r\n4/7 ") + text(4164))) << end.toStdString();
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_TRUE(st->OnLine);
}

// A station number of the port map with a character the Western code page
// lacks: the whole-site upload encodes every table before it sends, so it
// sends no frame at all (not even those of the messages listed before the
// port map), the exchange keeps every table it had, the user hears the
// program, row and field, and the end report says the upload did not start.
TEST_F(BulkRuns, AnUploadStopsAtATextItsCodePageCannotCarry)
{
    const QString site = siteWithAStationNoCodePageCarries(QStringLiteral("site"));
    const auto before = exchangeTables();
    beginTransfer(1, site);
    link::LoadItemSelection sel(1, {});
    const QVector<LoadMessage> list = link::BuildUploadList(sel.items());
    const int at = int(ids(list).indexOf(118));
    ASSERT_GT(at, 0);
    auto view = std::make_unique<RecordingView>();
    RecordingView *v = view.get();
    sim.clearTraffic();
    link::RunLoadItems(true, sel, [v] { return v; }, {});
    EXPECT_TRUE(uploadedMessages().isEmpty());
    // The messages whose table the exchange holds otherwise than before.
    const auto after = exchangeTables();
    QList<int> changed;
    for (const int id : QSet<int>(before.keyBegin(), before.keyEnd()) + QSet<int>(after.keyBegin(), after.keyEnd()))
        if (before.value(id) != after.value(id))
            changed << id;
    EXPECT_TRUE(changed.isEmpty()) << changed.size() << " tables changed, the first " << changed.value(0);
    EXPECT_EQ(v->ended, QVector<MessageOutcome>{MessageOutcome::Failed});
    EXPECT_TRUE(v->closeOffered);
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_EQ(dialogs->messages.first().text, text(31700).arg(724).arg(1).arg(2));
    EXPECT_EQ(dialogs->messages.last().text,
              text(18012) + QStringLiteral("\r\n%1/%2 ").arg(at + 1).arg(list.size()) + list.at(at).line);
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_TRUE(st->OnLine);
}

// Another PC holds the exchange for every message of a download and of an
// upload: the runs go on, no box interrupts them per message, and each
// end report names the messages another PC kept from being done.
TEST_F(BulkRuns, MessagesThatAnotherPcKeptAreNamedAtTheEnd)
{
    // The template's own records are enough to be sent.
    const QString site = newSite(QStringLiteral("site"));
    sim::Fault otherPc;
    otherPc.kind = sim::FaultKind::OtherPc;
    otherPc.times = sim::Fault::kAlways;
    sim.addFault(otherPc);
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        dialogs->messages.clear();
        beginTransfer(mode, site);
        link::LoadItemSelection sel(mode, {});
        auto view = std::make_unique<RecordingView>();
        RecordingView *v = view.get();
        link::RunLoadItems(true, sel, [v] { return v; }, {});
        ASSERT_EQ(dialogs->messages.size(), 1) << lastMessage().toStdString();
        const QString end = dialogs->messages.last().text;
        EXPECT_TRUE(end.contains(text(32253) + QStringLiteral("\r\n"))) << end.toStdString();
        EXPECT_FALSE(v->ended.isEmpty());
        EXPECT_FALSE(v->ended.contains(MessageOutcome::Done));
        EXPECT_TRUE(v->ended.contains(MessageOutcome::OtherPc));
        EXPECT_EQ(st->TransferMode, 0);
        EXPECT_TRUE(st->OnLine);
    }
}

// A sound download of the whole site is completed, though the site's kind
// has no table for the fixed system message 130: that message is named in
// the report, apart from the failures.
TEST_F(BulkRuns, ASoundWholeSiteDownloadIsCompleted)
{
    const QString site = newSite(QStringLiteral("site"));
    beginTransfer(2, site);
    const link::LoadItemSelection sel(2);
    ASSERT_GT(sel.items().size(), 100);
    RecordingView view;
    link::RunLoadItems(true, sel, [&view] { return &view; }, {});
    EXPECT_TRUE(view.closed);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    const QString end = dialogs->messages.last().text;
    EXPECT_TRUE(end.startsWith(text(2262) + QStringLiteral("\r\n"))) << end.toStdString();
    EXPECT_FALSE(end.contains(text(18005))) << end.toStdString();
    EXPECT_EQ(st->TransferMode, 0);
}

// An upload's end report names every message that was not done: one the
// exchange kept refusing as busy, and 997 when none of its records was
// marked to be sent.
TEST_F(BulkRuns, AnUploadNamesEveryMessageThatWasNotDone)
{
    const QString site = newSite(QStringLiteral("site"));
    {
        auto file = files::OpenSiteFile(site);
        populate(*file);
        file->execute(QStringLiteral("DELETE FROM [997]"));
        file->execute(QStringLiteral("INSERT INTO [997] (item, clear, [index]) VALUES (1, 0, 0)"));
    }
    sim::Fault busy;
    busy.kind = sim::FaultKind::Busy;
    busy.msgId = 144;
    busy.times = sim::Fault::kAlways;
    sim.addFault(busy);
    beginTransfer(1, site);
    link::LoadItemSelection sel(1, {item(303, 997, "997 Event log")});
    auto view = std::make_unique<RecordingView>();
    RecordingView *v = view.get();
    link::RunLoadItems(true, sel, [v] { return v; }, {});
    ASSERT_FALSE(dialogs->messages.isEmpty());
    const QString end = dialogs->messages.last().text;
    const QVector<LoadMessage> list = link::BuildUploadList(sel.items());
    ASSERT_EQ(list.first().msgId, 144);
    ASSERT_EQ(list.last().msgId, 303);
    const QString of = QStringLiteral("/%1 ").arg(list.size());
    EXPECT_TRUE(end.contains(text(32250) + QStringLiteral("\r\n1") + of + list.first().line)) << end.toStdString();
    EXPECT_TRUE(end.contains(text(32251) + QStringLiteral("\r\n") + QString::number(list.size()) + of + list.last().line))
        << end.toStdString();
    ASSERT_EQ(v->ended.size(), list.size());
    EXPECT_EQ(v->ended.first(), MessageOutcome::Busy);
    EXPECT_EQ(v->ended.last(), MessageOutcome::NoneChosen);
    EXPECT_EQ(st->TransferMode, 0);
}

// Settings of 864 that restart the exchange: the link is dropped right
// after message 250 and the user is told; nothing after it is sent.
TEST_F(BulkRuns, AnUploadThatRestartsTheExchangeDropsTheLink)
{
    const QString site = newSite(QStringLiteral("site"));
    {
        auto file = files::OpenSiteFile(site);
        file->execute(QStringLiteral("DELETE FROM [864]"));
        QVariantList row;
        QStringList marks;
        const int columns = file->tableDef(QStringLiteral("864"))->fields.size();
        for (int c = 0; c < columns; ++c) {
            row << (c == 19 ? 1 : 0);
            marks << QStringLiteral("?");
        }
        file->execute(QStringLiteral("INSERT INTO [864] VALUES (") + marks.join(u',') + QLatin1Char(')'), row);
        EXPECT_TRUE(link::FileAsksForRestart(*file));
    }
    beginTransfer(1, site);
    link::LoadItemSelection sel(1, {item(250, 864, "864 p"), item(6, 105, "105 a")});
    auto view = std::make_unique<RecordingView>();
    RecordingView *v = view.get();
    sim.clearTraffic();
    link::RunLoadItems(true, sel, [v] { return v; }, {});
    const auto sent = uploadedMessages();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), (std::pair{250, 0xF4}));
    EXPECT_FALSE(st->OnLine);
    ASSERT_FALSE(mainWindow.modes.isEmpty());
    EXPECT_EQ(mainWindow.modes.last(), app::ModeFileClosed);
    EXPECT_FALSE(st->SystemResetPending);
    EXPECT_EQ(st->TransferMode, 0);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->messages.last().text.startsWith(text(18007))) << lastMessage().toStdString();
}

} // namespace

namespace {

} // namespace

// A file of each older version, brought up when a download into it begins
// (the oldest form, its tables as narrow as it held them, given every table
// and column of the current one): a
// download stores into it what it stores into a file of the current form,
// every table the run fills row for row, with the same outcome of every
// message and the same report: the whole site into the oldest form, the
// tables each later version holds in a form of its own into the others.
class OlderFormDownloads : public BulkRuns, public ::testing::WithParamInterface<int> {};

TEST_P(OlderFormDownloads, AWholeSiteDownloadStoresWhatTheExchangeSent)
{
    const int version = GetParam();
    // For the oldest form, the exchange holds a populated site: the
    // round-trip rows of every range, which fill the fields that form
    // lacked too.
    if (version == 210) {
        ASSERT_TRUE(giveTheExchangeAPopulatedSite()) << lastMessage().toStdString();
    }
    const QString current = newSite(QStringLiteral("current"));
    // The oldest form with every table the steps rebuild cut to the columns
    // it held then.
    const QString older = version == 210 ? test::MakeOldestSiteFile(tmp.path(), files::TemplatePath())
                                         : test::MakeOlderSiteFile(tmp.path(), files::TemplatePath(), version);
    ASSERT_FALSE(older.isEmpty());
    // The whole site into the oldest form; into the others, the messages of
    // the tables their version holds in a form of its own (those of its
    // fixture, and those the steps rebuild or make).
    QVector<LoadMessage> list = link::BuildDownloadList(allItems(2));
    if (version != 210) {
        QSet<QString> tables;
        for (const db::TextTable &t : db::parseDbtFile(
                 sourceDir() + QStringLiteral("/tests/files/fixtures/schema_v%1.dbt").arg(version)))
            tables.insert(t.def.name);
        for (auto it = files::TablesBeforeTheSteps().begin(); it != files::TablesBeforeTheSteps().end(); ++it)
            tables.insert(it.key());
        list.removeIf([&](const LoadMessage &m) {
            return !tables.contains(QString::number(transfer::GetMmcNoOfMsgId(m.msgId)));
        });
    }
    QMap<QString, link::BulkRun> runs;
    for (const QString &path : {current, older}) {
        SCOPED_TRACE(path.toStdString());
        if (!st->OnLine) {
            goOnLine();
            ASSERT_TRUE(onLine());
        }
        st->ProgramDb.reset();
        st->DbFilePath = path;
        st->TransferMode = 2;
        if (path == older) {
            ASSERT_TRUE(files::VersionUpDatabase(int16_t(version))) << lastMessage().toStdString();
        }
        beginTransfer(2, path);
        RecordingView view;
        runs[path] = link::RunBulkDownload(list, view);
        link::FinishBulkTransfer();
        EXPECT_TRUE(runs[path].finished) << link::RunReport(runs[path]).toStdString();
    }
    EXPECT_EQ(runs[older].outcomes, runs[current].outcomes);
    EXPECT_EQ(link::FinishedRunHeadline(runs[older]), link::FinishedRunHeadline(runs[current]));
    EXPECT_EQ(link::RunReport(runs[older]), link::RunReport(runs[current]));
    // The tables of the messages the exchange sent (a message it has no
    // data for leaves its table as it was, in either file).
    QSet<QString> filled;
    for (int j = 0; j < list.size(); ++j)
        if (const int16_t table = transfer::GetMmcNoOfMsgId(list[j].msgId);
            table != 0 && runs[current].outcomes.value(j) == MessageOutcome::Done)
            filled.insert(QString::number(table));
    ASSERT_GT(filled.size(), 0);
    int compared = 0;
    for (const QString &table : filled) {
        SCOPED_TRACE(table.toStdString());
        const QStringList want = tableRows(current, table);
        EXPECT_EQ(tableRows(older, table), want);
        compared += int(want.size());
    }
    // Into the oldest form, the download reaches the tables it held narrower
    // or lacked: those its messages fill are among the tables compared.
    if (version == 210) {
        QStringList reached;
        for (auto it = files::TablesBeforeTheSteps().begin(); it != files::TablesBeforeTheSteps().end(); ++it)
            if (filled.contains(it.key()))
                reached << it.key();
        reached.sort();
        std::cout << "oldest form: tables it held narrower or lacked, filled and compared: "
                  << reached.join(u' ').toStdString() << "\n";
    }
    std::cout << "version " << version << ": " << filled.size() << " tables, " << compared
              << " rows as in the current form\n";
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderFormDownloads, ::testing::Values(210, 300, 301, 302, 303, 304, 305, 306, 307));

// A download into a table that has no column for a field of its reply
// (here the card map's ports, 9991, with three of its five columns) stops
// the run at that message, names the table, and leaves the table's rows as
// they were; it is never reported complete.
TEST_F(BulkRuns, ADownloadIntoATableThatCannotHoldItsReplyStopsNamingTheTable)
{
    const QString site = newSite(QStringLiteral("narrow"));
    {
        auto file = db::Database::open(site);
        RebuildTable(*file, QStringLiteral("9991"), [](db::TableDef &t) { t.fields.resize(3); });
    }
    const QStringList before = tableRows(site, QStringLiteral("9991"));
    const QVector<LoadMessage> list = link::BuildDownloadList(allItems(2));
    int at = -1;
    for (int j = 0; j < list.size() && at < 0; ++j)
        if (transfer::GetMmcNoOfMsgId(list[j].msgId) == 9991)
            at = j;
    ASSERT_GE(at, 0);
    beginTransfer(2, site);
    RecordingView view;
    dialogs->messages.clear();
    const link::BulkRun run = link::RunBulkDownload(list, view);
    link::FinishBulkTransfer();
    // The run's report names the table; nothing shown on the way says the
    // exchange did not answer.
    for (const auto &m : dialogs->messages) {
        EXPECT_FALSE(m.text.contains(text(2309))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(text(2262))) << m.text.toStdString();
    }
    EXPECT_NE(link::FinishedRunHeadline(run), 2262);
    EXPECT_EQ(run.stoppedAt, at);
    EXPECT_EQ(run.outcomes.value(at), MessageOutcome::Failed);
    EXPECT_EQ(run.error, text(32298).arg(QStringLiteral("9991")));
    EXPECT_TRUE(link::RunReport(run).contains(text(32298).arg(QStringLiteral("9991"))));
    EXPECT_EQ(tableRows(site, QStringLiteral("9991")), before);
}

// A reply with a record its table refuses (here a port the exchange sends
// twice: the table's key holds each port once) stops a whole-site download
// at that message and names the table: the table keeps its rows, nothing
// says the download was completed or that the exchange did not answer,
// and no record is left out while the others are stored.  One case for
// each kind of decoder: the generic one (9991), the port map's own (724)
// and a record longer than a frame (102); and one where the port map's
// devices, completed after its records are added, meet a UNIQUE index that
// another program put on 724's device (taken here without the open's check,
// which refuses such a file).
TEST_F(BulkRuns, AReplyWithARecordItsTableRefusesStopsTheDownloadNamingTheTable)
{
    // A record of 102: the port, nine destination ports none, four texts
    // of 18 blanks after the last four of them, the code.
    QByteArray of102 = QByteArray::fromHex("0005") + QByteArray(12, '\xFF');
    for (int t = 0; t < 4; ++t)
        of102 += QByteArray(18, ' ') + (t < 3 ? QByteArray(2, '\xFF') : QByteArray());
    of102 += '\0';
    ASSERT_EQ(of102.size(), 93);
    struct Case {
        int msgId;
        QString table;
        QByteArray record;   // sent twice, after the exchange's own records
        QStringList sql;     // run on the file first
    };
    const Case cases[] = {
        {145, QStringLiteral("9991"), QByteArray::fromHex("0040050007 01"), {}},
        {118, QStringLiteral("724"), QByteArray::fromHex("0040 32303939 20202020"), {}},
        {3, QStringLiteral("102"), of102, {}},
        {118, QStringLiteral("724"), {},
         {QStringLiteral("DELETE FROM [724]"), QStringLiteral("CREATE UNIQUE INDEX other_ux ON [724] (device)")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE((c.table + u' ' + c.sql.join(u';')).toStdString());
        const QString site = newSite(QStringLiteral("refused%1").arg(++n));
        if (!c.sql.isEmpty()) {
            auto file = db::Database::open(site);
            for (const QString &statement : c.sql)
                file->execute(statement);
        }
        const QList<QByteArray> own = sim.store(c.msgId);
        if (!c.record.isEmpty())
            sim.setStore(c.msgId, own + QList<QByteArray>{c.record, c.record});
        const QStringList before = tableRows(site, c.table);
        beginTransfer(2, site);
        const link::LoadItemSelection sel(2);
        RecordingView view;
        dialogs->messages.clear();
        link::RunLoadItems(true, sel, [&view] { return &view; }, {});
        sim.setStore(c.msgId, own);
        // Every message shown: the run's report names the refusal, once;
        // none says the exchange did not answer or that the run completed.
        ASSERT_FALSE(dialogs->messages.isEmpty());
        int naming = 0;
        for (const auto &m : dialogs->messages) {
            EXPECT_FALSE(m.text.contains(text(2262))) << m.text.toStdString();
            EXPECT_FALSE(m.text.contains(text(2309))) << m.text.toStdString();
            naming += m.text.contains(text(32360).arg(c.table)) ? 1 : 0;
        }
        EXPECT_EQ(naming, 1);
        const QString end = dialogs->messages.last().text;
        EXPECT_TRUE(end.contains(text(32360).arg(c.table))) << end.toStdString();
        EXPECT_TRUE(view.ended.contains(MessageOutcome::Failed));
        EXPECT_EQ(tableRows(site, c.table), before);
        EXPECT_EQ(st->TransferMode, 0);
    }
}
