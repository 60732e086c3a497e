// A tool on line to the simulator for bulk transfers: a progress window
// that records what the run shows, site files made through the new-file
// window on line, a populated site, and the rows of a file's tables.
#pragma once

#include "linkfixture.h"
#include "programs/golden.h"

#include "files/newfile.h"
#include "files/siteguard.h"
#include "core/progress.h"
#include "link/bulktransfer.h"
#include "link/verify.h"
#include "platform/db/dbtext.h"

#include <QMap>
#include <QSet>

namespace dravin::test {

// The progress window as the run sees it.
class RecordingView : public link::VerifyView, public app::ProgressBarView {
public:
    QStringList lines;
    QVector<int> current;
    QVector<link::MessageOutcome> ended;
    bool shown = false, closed = false, closeOffered = false, cancel = false, resultsShown = false;
    QMap<int, QString> steps;
    QMap<int, link::VerifyResult> results;
    QStringList captions;
    int barValue = 0;

    void setLines(const QStringList &l) override { lines = l; }
    void showRun() override { shown = true; }
    void setCurrent(int j, int) override { current << j; }
    void lineEnded(int, link::MessageOutcome o) override { ended << o; }
    app::ProgressBarView *messageBar() override { return this; }
    bool cancelRequested() const override { return cancel; }
    void closeWindow() override { closed = true; }
    void offerClose() override { closeOffered = true; }
    void setStepStatus(int step, const QString &status) override { steps[step] = status; }
    void setCaption(const QString &c) override { captions << c; }
    void hideNote() override {}
    void showResults() override { resultsShown = true; }
    void setResult(int i, link::VerifyResult r) override { results[i] = r; }
    int progressMaximum() const override { return 100; }
    void setProgressValue(int v) override { barValue = v; }
};

class BulkFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        files::FileWindowHooks hooks;
        hooks.showPassCodeWindow = [this](QWidget *) {
            files::PassCodeForm form;
            if (form.situation() == files::PassCodeForm::Situation::Transfer)
                link::TransferPassCodeAccepted(form);   // the file's code taken as typed right
            else
                passCodeOutcome = form.ok(passCode);
        };
        hooks.showNewFileWindow = [](QWidget *) {
            files::NewFileForm form;
            form.ok(form.countries().value(form.selectedCountry()), form.systems().value(0),
                    QStringLiteral("1234"), QStringLiteral("1234"));
        };
        windowHooks.reset();   // its guard puts back what was there before
        windowHooks = std::make_unique<files::ScopedFileWindowHooks>(hooks);
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        dialogs->messages.clear();
    }

    // A new site file made on line as a download into a new file makes it,
    // without downloading anything; the work database is current again.
    QString newSite(const QString &name)
    {
        const QString path = tmp.filePath(name + QStringLiteral(".qzd"));
        st->DbFilePath = path;
        st->TransferMode = 2;
        const auto installed = files::newFileOnLineHooks().showSelectItem;
        files::newFileOnLineHooks().showSelectItem = [] {};
        files::fileWindowHooks().showNewFileWindow(nullptr);
        files::newFileOnLineHooks().showSelectItem = installed;
        EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(path));
        link::FinishBulkTransfer();
        return path;
    }

    // Makes `path` the current database of a pending transfer.
    void beginTransfer(int mode, const QString &path)
    {
        st->ProgramDb.reset();
        st->DbFilePath = path;
        st->TransferMode = static_cast<int16_t>(mode);
        st->ProgramDb = files::OpenSiteFile(path);
    }

    // Adds the round-trip rows of every range to the file's tables (a table
    // given by two files takes the first file's rows).
    static void populate(db::Database &file) { LoadRoundTripRows(file); }

    // Gives the exchange a populated site by an upload: the round-trip rows
    // of every range, which fill the fields older forms lacked too.  True
    // when the upload went to its end.
    bool giveTheExchangeAPopulatedSite()
    {
        const QString source = newSite(QStringLiteral("source"));
        {
            auto file = files::OpenSiteFile(source);
            populate(*file);
        }
        beginTransfer(1, source);
        RecordingView view;
        const bool finished = link::RunBulkUpload(link::BuildUploadList(allItems(1)), view).finished;
        link::FinishBulkTransfer();
        return finished;
    }

    // The download of `list` into the file at `path`, finished, the file
    // closed after; on line first when the link was dropped.
    link::BulkRun downloadInto(const QString &path, const QVector<link::LoadMessage> &list)
    {
        if (!onLine())
            goOnLine();
        beginTransfer(2, path);
        RecordingView view;
        dialogs->messages.clear();
        link::BulkRun run = link::RunBulkDownload(list, view);
        link::FinishBulkTransfer();
        st->ProgramDb.reset();
        // The simulator answers every request: no message shown on the
        // way, a run stopped by a table that refused its reply included,
        // says the exchange did not answer.
        for (const auto &m : dialogs->messages)
            EXPECT_FALSE(m.text.contains(text(2309))) << m.text.toStdString();
        return run;
    }

    // Every row of a table of the file at `path`, as text, in stored order.
    static QStringList tableRows(const QString &path, const QString &table)
    {
        QStringList out;
        auto database = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        auto rs = database->openRecordset(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] ORDER BY rowid"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("\\N") : rs->value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    }

    static QVector<app::MmcListEntry> allItems(int mode)
    {
        return link::LoadItemSelection(mode).items();
    }

    // The upload frames the simulator received: id and phase, one entry per
    // message (its first frame).
    QList<std::pair<int, int>> uploadedMessages() const
    {
        QList<std::pair<int, int>> out;
        for (const auto &t : sim.received()) {
            const QByteArray &m = t.message;
            const int phase = sim::byteAt(m, 3);
            // Each upload numbers its frames from 1.
            if (phase >= 0xF1 && phase <= 0xF4 && sim::messageSequence(m) == 1)
                out << std::pair{sim::messageId(m), phase};
        }
        return out;
    }

    // Every table the simulator's exchange holds, by message.
    QMap<int, QList<QByteArray>> exchangeTables() const
    {
        QMap<int, QList<QByteArray>> out;
        for (const int id : sim.programStore().ids())
            out.insert(id, sim.store(id));
        return out;
    }

    // A new site file named `name`, populated, whose first port of the port
    // map holds a station number the Western code page cannot carry (row 1,
    // field 2 of 724).
    QString siteWithAStationNoCodePageCarries(const QString &name)
    {
        const QString site = newSite(name);
        auto file = files::OpenSiteFile(site);
        populate(*file);
        file->execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE rowid = (SELECT min(rowid) FROM [724])"),
                      {QString::fromUtf16(u"\u00e4\u00f6\u20ac\u65e5")});
        return site;
    }
};

} // namespace dravin::test
