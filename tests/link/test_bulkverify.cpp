// Upload with verification against the simulator: a whole site downloaded
// into a new file and sent back unchanged verifies "Same" everywhere; a
// record changed in the exchange between upload and verification shows
// "Not Same", its Verify.txt line and the changed cell in the difference
// viewer.  And the Link menu's Upload and Download reach their windows with
// the user's file untouched until the transfer starts.
#include "bulkfixture.h"

#include "app/frmCompare.h"
#include "app/frmData.h"
#include "app/frmLoad.h"
#include "app/frmNewPW.h"
#include "app/frmSelectItem.h"
#include "platform/system/paths.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <iostream>

using namespace dravin;
using namespace dravin::test;
using link::VerifyResult;

namespace {

class BulkVerify : public BulkFixture {
protected:
    // The exchange holds the populated site; `site` is a new file that the
    // whole site was downloaded into.
    void downloadWholeSite()
    {
        const QString source = newSite(QStringLiteral("source"));
        {
            auto file = files::OpenSiteFile(source);
            populate(*file);
            // The system settings sheet's table travels too (message 302).
            file->execute(QStringLiteral("DELETE FROM [902]"));
            file->execute(QStringLiteral("INSERT INTO [902] (value1, value2, value9, value12) VALUES (3, 300, 5, 0)"));
        }
        beginTransfer(1, source);
        RecordingView up;
        ASSERT_TRUE(link::RunBulkUpload(link::BuildUploadList(allItems(1)), up).finished) << lastMessage().toStdString();
        link::FinishBulkTransfer();

        site = newSite(QStringLiteral("site"));
        beginTransfer(2, site);
        RecordingView down;
        ASSERT_TRUE(link::RunBulkDownload(link::BuildDownloadList(allItems(2)), down).finished)
            << lastMessage().toStdString();
        link::FinishBulkTransfer();
        dialogs->messages.clear();
    }

    link::VerifyRun verify(link::VerifyView &view)
    {
        beginTransfer(1, site);
        return link::UploadAndVerify(allItems(1), view);
    }

    QString site;
};

// A text the language's code page cannot carry, in a table late in the
// list, stops the upload with verification before its first frame: the
// exchange keeps every table it had, the user hears the program, row and
// field, and nothing is downloaded or compared.
TEST_F(BulkVerify, AnUploadWithVerificationSendsNothingWhenATableCannotBeSent)
{
    site = siteWithAStationNoCodePageCarries(QStringLiteral("site"));
    const auto before = exchangeTables();
    sim.clearTraffic();
    RecordingView view;
    const link::VerifyRun run = verify(view);
    EXPECT_TRUE(uploadedMessages().isEmpty());
    EXPECT_TRUE(exchangeTables() == before);
    EXPECT_FALSE(run.compared);
    ASSERT_GE(run.stoppedAt, 0);
    EXPECT_EQ(run.tables.at(run.stoppedAt), 724);
    EXPECT_EQ(run.stoppedPhase, 1);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.first().text, text(31700).arg(724).arg(1).arg(2));
}

// A whole site downloaded, uploaded unchanged and verified shows every
// message the same.
TEST_F(BulkVerify, AnUnchangedWholeSiteVerifiesSame)
{
    downloadWholeSite();
    {
        // A save of the port map stores a blank station number as Null, a
        // download as the empty text: the two are the same configuration.
        auto file = files::OpenSiteFile(site);
        ASSERT_GT(file->execute(QStringLiteral("UPDATE [724] SET tenant2_no = NULL WHERE tenant2_no = ''")), 0);
    }
    const QByteArray before = FileBytes(site);
    // A link at the report's name to another site file: the report takes
    // the link's place and the file it led to stays as it was.
    QTemporaryDir others;
    const QString other = others.filePath(QStringLiteral("other.qzd"));
    ASSERT_TRUE(QFile::copy(site, other));
    QFile::remove(link::VerifyReportPath());
    ASSERT_TRUE(QFile::link(other, link::VerifyReportPath()));
    RecordingView view;
    const link::VerifyRun run = verify(view);
    ASSERT_TRUE(run.compared) << lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo(link::VerifyReportPath()).isSymLink());
    EXPECT_EQ(FileBytes(other), before);
    EXPECT_EQ(QDir(others.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("other.qzd")});
    int withData = 0;
    for (int i = 0; i < run.messages.size(); ++i) {
        SCOPED_TRACE(run.reportLines.value(i).toStdString());
        if (run.tables[i] == 0) {
            EXPECT_EQ(run.results[i], VerifyResult::NoLayout);
            EXPECT_TRUE(run.reportLines[i].endsWith(QStringLiteral("] Can't find the MMC No.")));
        } else if (run.hasData[i]) {
            ++withData;
            EXPECT_EQ(run.results[i], VerifyResult::Same);
        } else {
            EXPECT_EQ(run.results[i], VerifyResult::NoData);
        }
    }
    EXPECT_GE(withData, 20);
    EXPECT_EQ(run.notSame, 0);
    EXPECT_GT(run.noLayout, 0);
    EXPECT_EQ(run.same + run.noData + run.noLayout, run.messages.size());
    // The system settings went to the exchange and were compared.
    int settings = -1;
    for (int i = 0; i < run.messages.size(); ++i)
        if (run.messages[i].msgId == 302)
            settings = i;
    ASSERT_GE(settings, 0);
    EXPECT_EQ(run.tables[settings], 902);
    EXPECT_EQ(run.results[settings], VerifyResult::Same);
    EXPECT_TRUE(sim.hasStore(302));
    std::cout << "messages " << run.messages.size() << ", Same " << run.same << ", No layout " << run.noLayout
              << ", No Data " << run.noData << "\n";
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.last().text, link::VerifySummary(run));
    EXPECT_EQ(view.steps.value(3).count(u':'), 1);
    // The report, and the file only read.
    QFile report(link::VerifyReportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Msg ID : 144][MMC No : 0999] Verifying result is same.\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Database File ( Upload   ): ") + site + QStringLiteral("\r\n")));
    EXPECT_EQ(FileBytes(site), before);
    // The tool is back on line on the work database.
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_TRUE(st->OnLine);
    EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(link::WorkDbPath()));
}

// Another PC holds the exchange for every message: the run goes on to its
// comparison, and the user hears why once, not once a message.
TEST_F(BulkVerify, AnotherPcThatHoldsTheExchangeIsToldOnce)
{
    // The template's own records are enough to be sent.
    site = newSite(QStringLiteral("site"));
    dialogs->messages.clear();
    sim::Fault otherPc;
    otherPc.kind = sim::FaultKind::OtherPc;
    otherPc.times = sim::Fault::kAlways;
    sim.addFault(otherPc);
    RecordingView view;
    const link::VerifyRun run = verify(view);
    EXPECT_TRUE(run.compared) << lastMessage().toStdString();
    EXPECT_GT(run.notSame, 0);
    int told = 0;
    for (const auto &m : dialogs->messages)
        told += m.text == text(32755);
    EXPECT_EQ(told, 1);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_EQ(dialogs->messages.first().text, text(32755));
    EXPECT_TRUE(st->OnLine);
}

// The exchange changes a slot's card after the upload.
TEST_F(BulkVerify, ARecordChangedInTheExchangeShowsInEveryPlace)
{
    downloadWholeSite();
    QObject::connect(&sim, &sim::ExchangeSimulator::uploadStored, &sim, [this](int msgId, int, int) {
        if (msgId != 144)
            return;
        QList<QByteArray> records = sim.store(144);
        records[2][2] = char(0x1F);   // cabinet 0, slot 2: another card
        sim.setStore(144, records);
    });
    app::frmLoad *window = new app::frmLoad(true);
    const link::VerifyRun run = verify(*static_cast<link::VerifyView *>(window));
    window->messages = run.messages;
    ASSERT_TRUE(run.compared);
    const int row = int(run.messages.indexOf(link::LoadMessage{144, link::SystemMessageLine(144)}));
    ASSERT_GE(row, 0);
    EXPECT_EQ(run.results[row], VerifyResult::NotSame);
    EXPECT_EQ(run.reportLines[row], QStringLiteral("[Msg ID : 144][MMC No : 0999] Verifying result is not same."));
    QFile report(link::VerifyReportPath());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(run.reportLines[row] + QStringLiteral("\r\n")));
    EXPECT_EQ(window->grdMMC->item(row, 1)->text(), QStringLiteral("Not Same"));
    EXPECT_EQ(window->grdMMC->item(row, 1)->background().color(), QColor(187, 187, 255));
    EXPECT_EQ(window->cmdCancel->text(), QStringLiteral("Close"));

    // The double click opens the viewer on table 999 with that cell.
    window->grdMMC_GridDblClick(row + 1);
    EXPECT_FALSE(window->isEnabled());
    auto *viewer = QApplication::topLevelWidgets().isEmpty() ? nullptr : static_cast<app::frmData *>(nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<app::frmData *>(w))
            viewer = d;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Table : 999"));
    for (int g = 0; g < 2; ++g) {
        QTableWidget *grid = viewer->gridData[g];
        ASSERT_GT(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(2, 2)->background().color(), app::kModifiedColor) << g;
        EXPECT_EQ(grid->item(2, 1)->background().color(), QColor(Qt::white)) << g;
        EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(Qt::white)) << g;
    }
    EXPECT_EQ(viewer->gridData[1]->item(2, 2)->text(), QStringLiteral("31"));
    // A picture of the viewer for the record, when its folder is there.
    const QString shots = QStringLiteral("/work/notes/issue-18-shots");
    if (QDir(shots).exists()) {
        viewer->resize(1100, 420);
        for (QTableWidget *grid : viewer->gridData)
            grid->clearSelection();
        viewer->grab().save(shots + QStringLiteral("/difference-viewer.png"));
    }
    // The search for modified cells finds it from the top.
    viewer->gridData[0]->setCurrentCell(0, 0);
    viewer->search(0, transfer::SearchDirection::Down);
    EXPECT_EQ(viewer->gridData[0]->currentRow(), 2);
    EXPECT_EQ(viewer->gridData[0]->currentColumn(), 2);

    // Esc in its grid closes it and gives the results window back.
    QPointer<app::frmData> closing = viewer;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(viewer->gridData[0], &escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(window->isEnabled());

    // The results window's count and rows are not cut.
    const QString count = window->lblCount->text();
    EXPECT_GE(window->lblCount->width(), window->lblCount->fontMetrics().horizontalAdvance(count)) << count.toStdString();
    EXPECT_GE(window->grdMMC->viewport()->height() / window->grdMMC->rowHeight(0), 8);
    delete window;
}

// The results window comes up over a maximised main window and is the
// active window when the run has ended.
TEST_F(BulkVerify, TheResultsWindowIsActiveOverTheMainWindowAfterTheRun)
{
    downloadWholeSite();
    QWidget frame;
    frame.showMaximized();
    frame.activateWindow();
    mainWindow.frame = &frame;
    beginTransfer(1, site);
    {
        app::frmSelectItem select;
        select.selection().setVerifyAfterUpload(true);
        select.cmdButton_Click(0);
    }
    mainWindow.frame = nullptr;
    app::frmLoad *load = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<app::frmLoad *>(w))
            load = l;
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->isVisible());
    EXPECT_EQ(load->cmdCancel->text(), QStringLiteral("Close"));
    ASSERT_NE(load->windowHandle(), nullptr);
    EXPECT_EQ(load->windowHandle()->transientParent(), frame.windowHandle());
    EXPECT_EQ(QApplication::activeWindow(), load);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    delete load;
}

// The window that starts a download into a new file steps aside once the
// file is made: the selection window and the run are not covered by it.
TEST_F(BulkVerify, TheNewFileWindowIsGoneWhenTheDownloadsWindowsOpen)
{
    files::FileWindowHooks hooks = files::fileWindowHooks();
    hooks.showNewFileWindow = [](QWidget *parent) {
        files::frmNewPW window(parent);
        window.exec();
    };
    files::ScopedFileWindowHooks real(hooks);
    int newFileWindows = 0;
    int selectWindows = 0;
    bool covered = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *w = qobject_cast<files::frmNewPW *>(modal)) {
            if (!w->isVisible() || newFileWindows++ > 0)
                return;
            w->txtPassword()->setText(QStringLiteral("1234"));
            w->txtConfirm()->setText(QStringLiteral("1234"));
            // Clicked outside this timer's turn, which the run would hold.
            QTimer::singleShot(0, w->cmdOk(), &QPushButton::click);
        } else if (auto *w = qobject_cast<app::frmSelectItem *>(modal)) {
            ++selectWindows;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<files::frmNewPW *>(top) && top->isVisible())
                    covered = true;
            w->selection().setAll(false);
            w->cmdButton_Click(0);
        }
    });
    driver.start(5);
    dialogs->answers = {dialogs::Answer::Yes};
    dialogs->files.push_back(tmp.filePath(QStringLiteral("made.qzd")));
    app::mainHooks().LinkCommand(2);
    driver.stop();
    EXPECT_EQ(newFileWindows, 1);
    EXPECT_EQ(selectWindows, 1);
    EXPECT_FALSE(covered);
}

// The Link menu's entries reach the windows; the file is not
// written before the run starts.
TEST_F(BulkVerify, TheLinkMenuReachesTheTransferWindows)
{
    // Download into a new file through the new-file window and the
    // selection window, which runs only the fixed messages.
    const QString fresh = tmp.filePath(QStringLiteral("fresh.qzd"));
    int selectWindows = 0;
    QTimer pressUpDown;
    QObject::connect(&pressUpDown, &QTimer::timeout, [&] {
        if (auto *w = qobject_cast<app::frmSelectItem *>(QApplication::activeModalWidget())) {
            ++selectWindows;
            w->selection().setAll(false);
            w->cmdButton_Click(0);
        }
    });
    pressUpDown.start(5);
    dialogs->answers = {dialogs::Answer::Yes};
    dialogs->files.push_back(fresh);
    app::mainHooks().LinkCommand(2);
    EXPECT_EQ(selectWindows, 1);
    EXPECT_EQ(st->TransferMode, 0);
    EXPECT_EQ(tableRows(fresh, QStringLiteral("999")).size(), sim.store(144).size());
    EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(link::WorkDbPath()));

    // Upload and download into that file: at the window, its bytes are
    // what they were before the menu was chosen.
    for (int entry : {3, 2}) {
        SCOPED_TRACE(entry);
        const QByteArray before = FileBytes(fresh);
        QByteArray atWindow;
        link::onLineServices().showCompareWindow = [&] {
            atWindow = FileBytes(fresh);
            app::ShowCompareWindow();
            // The maps are equal (the file came from this exchange): the
            // compared configuration went straight to the selection.
        };
        link::onLineServices().showSelectItemWindow = [&] {
            atWindow = FileBytes(fresh);
            app::ShowSelectItemWindow();
        };
        selectWindows = 0;
        dialogs->messages.clear();
        dialogs->answers = {dialogs::Answer::No};   // download: into an existing file
        dialogs->files.push_back(fresh);
        app::mainHooks().LinkCommand(entry);
        EXPECT_EQ(atWindow, before);
        EXPECT_EQ(selectWindows, 1);
        EXPECT_EQ(st->TransferMode, 0);
        EXPECT_TRUE(onLine());
    }
    pressUpDown.stop();
    link::onLineServices().showCompareWindow = [] { app::ShowCompareWindow(); };
    link::onLineServices().showSelectItemWindow = [] { app::ShowSelectItemWindow(); };
}

TEST_F(BulkVerify, TheComparedConfigurationListsTheSlotsAndPortsThatDiffer)
{
    auto work = db::Database::open(link::WorkDbPath());
    const QString path = newSite(QStringLiteral("cards"));
    auto file = files::OpenSiteFile(path);
    // The file: the exchange's maps with slot C1 - S4 (empty in the
    // exchange) holding card 23 and the first port's device changed.
    const auto copy = [&](const QString &table, const std::function<QVariant(int row, int col, QVariant)> &change) {
        file->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
        auto from = work->openRecordset(QStringLiteral("SELECT * FROM [") + table + QLatin1Char(']'));
        auto to = file->openRecordset(QStringLiteral("SELECT * FROM [") + table + QLatin1Char(']'));
        int r = 0;
        for (from->moveFirst(); !from->eof(); from->moveNext(), ++r) {
            to->addNew();
            for (int c = 0; c < from->fieldCount(); ++c)
                to->setValue(c, change(r, c, from->value(c)));
            to->update();
        }
    };
    copy(QStringLiteral("999"), [](int, int c, QVariant v) { return v; });
    copy(QStringLiteral("9991"), [](int, int, QVariant v) { return v; });
    EXPECT_TRUE(transfer::CompareConfiguration(*work, *file, 38, text(10000)).nothingDiffers());

    file->execute(QStringLiteral("UPDATE [999] SET card_id = 23 WHERE cabinet_no = 0 AND slot_no = 3"));
    auto firstPort = file->openRecordset(QStringLiteral("SELECT * FROM [9991] ORDER BY port_no"));
    firstPort->moveFirst();
    const int port = firstPort->value(0).toInt();
    file->execute(QStringLiteral("UPDATE [9991] SET device_id = 255 WHERE port_no = ?"), {port});
    transfer::ConfigComparison cmp = transfer::CompareConfiguration(*work, *file, 38, text(10000));
    ASSERT_TRUE(cmp.compared);
    ASSERT_EQ(cmp.cards.size(), 1);
    EXPECT_EQ(cmp.cards[0].place, QStringLiteral("C1 - S4"));
    EXPECT_EQ(cmp.cards[0].exchange, text(10000));
    EXPECT_EQ(cmp.cards[0].file, QStringLiteral("XUQ"));
    ASSERT_EQ(cmp.ports.size(), 1);
    EXPECT_EQ(cmp.ports[0].place, QString::number(port));
    EXPECT_EQ(cmp.ports[0].file, text(10000));

    // One slot fewer in the file: no card row, and the window waits.
    file->execute(QStringLiteral("DELETE FROM [999] WHERE cabinet_no = 0 AND slot_no = 9"));
    cmp = transfer::CompareConfiguration(*work, *file, 38, text(10000));
    EXPECT_TRUE(cmp.cardCountsDiffer);
    EXPECT_TRUE(cmp.cards.isEmpty());
    EXPECT_FALSE(cmp.nothingDiffers());
    // The file without a port map: nothing is compared.
    file->execute(QStringLiteral("DELETE FROM [9991]"));
    EXPECT_FALSE(transfer::CompareConfiguration(*work, *file, 38, text(10000)).compared);
}

} // namespace
