// A tool on the LAN link against the in-process exchange simulator: fresh
// state and program folder, the link installed with a ManualClock, the
// simulator on ephemeral loopback ports with the default fixture, a main
// window that records its states, and the pass-code window answered with a
// code.
#pragma once

#include "core/hooks.h"
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/exchangesimulator.h"
#include "exchange-sim/frames.h"
#include "files/passcodeform.h"
#include "files/sitefiles.h"
#include "link/install.h"
#include "link/lanlink.h"
#include "link/linkstate.h"
#include "link/online.h"
#include "link/request.h"
#include "link/upload.h"
#include "platform/dialogs/scripted.h"
#include "transfer/fieldcodec.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace dravin::test {

class RecordingMainWindow : public app::MainWindowApi {
public:
    QVector<int> modes;
    void SetMainMode(int mode) override
    {
        modes << mode;
        app::State &st = app::state();
        if (mode == app::ModeFileClosed) {
            st.OnLine = false;
            st.ProgramDb.reset();
        } else if (mode == app::ModeOnLine) {
            st.OnLine = true;
        }
    }
    void SetTreeDisplay() override {}
    void CloseAllChild() override {}
    // The main window's frame, when a test shows one.
    QWidget *frame = nullptr;
    QWidget *window() override { return frame; }
};

// One message as the simulator received it: id (with the command nibble for
// the system message), sequence and control.
struct Sent {
    int id = 0;
    int command = 0;
    int sequence = 0;
    int control = 0;
    quint16 port = 0;
};

class LinkFixture : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    app::ScopedMainHooks mainHooks;
    dialogs::ScopedScriptedDialogs dialogs;
    QTemporaryDir tmp;
    RecordingMainWindow mainWindow;
    link::ManualClock *clock = nullptr;
    std::unique_ptr<link::ScopedLinkContext> context;
    std::unique_ptr<files::ScopedFileWindowHooks> windowHooks;
    sim::ExchangeSimulator sim;
    sim::ExchangeSimulator::Ports ports;

    // What the pass-code window is given, and how it ended.
    QString passCode = QStringLiteral("0");
    std::optional<files::PassCodeForm::Outcome> passCodeOutcome;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        auto manual = std::make_unique<link::ManualClock>();
        clock = manual.get();
        context = std::make_unique<link::ScopedLinkContext>(std::move(manual));
        link::InstallLinkHooks();
        files::FileWindowHooks hooks;
        hooks.showPassCodeWindow = [this](QWidget *) {
            files::PassCodeForm form;
            passCodeOutcome = form.ok(passCode);
        };
        windowHooks = std::make_unique<files::ScopedFileWindowHooks>(hooks);
        app::setMainWindow(&mainWindow);

        QString error;
        ASSERT_TRUE(sim.loadFixture(sourceDir() + QStringLiteral("/tools/exchange-sim/fixtures/exchange.txt"), &error))
            << error.toStdString();
        sim.setRandomSeed(7);
        // What the simulator reads and writes is traffic of the link too: a
        // process woken late on a loaded machine must not take the
        // simulator's turn for a silent exchange.
        const auto traffic = [this] {
            if (clock)
                clock->linkActivity();
        };
        QObject::connect(&sim, &sim::ExchangeSimulator::messageReceived, &sim, traffic);
        QObject::connect(&sim, &sim::ExchangeSimulator::messageSent, &sim, traffic);
        const auto bound = sim.start(0, 0);
        ASSERT_TRUE(bound.has_value()) << sim.errorString().toStdString();
        ports = *bound;
        (*context)->lanPorts = {ports.listen, ports.takeover};
        ASSERT_TRUE(sim.setTranscriptPath(transcriptPath()));
        st->LinkKind = 2;
        st->IpAddress = QStringLiteral("127.0.0.1");
    }

    void TearDown() override
    {
        clock = nullptr;
        context.reset();
        sim.stop();
        app::setMainWindow(nullptr);
        windowHooks.reset();
        app::CloseSharedDatabases();
        st->ProgramDb.reset();
    }

    QString transcriptPath() const { return tmp.filePath(QStringLiteral("transcript.txt")); }

    // The Link menu's On-Line command.
    void goOnLine() { app::mainHooks().LinkCommand(0); }

    bool onLine() { return st->OnLine && mainWindow.modes.contains(app::ModeOnLine); }

    // The messages the tool sent other than acknowledgements, in order.
    QList<Sent> requests() const
    {
        QList<Sent> out;
        for (const auto &t : sim.received()) {
            const QByteArray &m = t.message;
            if (sim::byteAt(m, 7) == 0xE1)
                continue;
            out << Sent{sim::messageId(m), sim::byteAt(m, 2) & 0x0F, sim::messageSequence(m), sim::byteAt(m, 7), t.port};
        }
        return out;
    }
    QList<int> requestIds() const
    {
        QList<int> ids;
        for (const Sent &s : requests())
            ids << s.id;
        return ids;
    }
    int acknowledgements() const
    {
        int n = 0;
        for (const auto &t : sim.received())
            n += sim::byteAt(t.message, 7) == 0xE1 ? 1 : 0;
        return n;
    }

    // Rows of a table of the program database, ordered by its first column.
    QList<QVariantList> rows(const QString &table)
    {
        QList<QVariantList> out;
        auto rs = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QVariantList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->value(i);
            out << row;
        }
        return out;
    }

    // A table's rows with every value read as a whole number.
    QList<QVariantList> intRows(const QString &table)
    {
        QList<QVariantList> out;
        for (QVariantList row : rows(table)) {
            for (QVariant &v : row)
                v = v.toInt();
            out << row;
        }
        return out;
    }

    // The simulator's first `count` records of a message (all by default) as
    // the rows they make in a table keyed by a 16-bit word, the other bytes
    // one field each.
    QList<QVariantList> storedRows(int16_t msgId, int count = -1) const
    {
        QList<QVariantList> out;
        for (const QByteArray &r : sim.store(msgId).mid(0, count)) {
            QVariantList row{transfer::WordFromWire(r[0], r[1])};
            for (int i = 2; i < r.size(); ++i)
                row << static_cast<int>(static_cast<uint8_t>(r[i]));
            out << row;
        }
        return out;
    }

    // Sends a table to the exchange with message `msgId` as a sheet's save
    // does, empties it, asks for it again and requires the rows it had.
    void expectRoundTrip(int16_t msgId, const QString &table)
    {
        const auto sent = intRows(table);
        ASSERT_FALSE(sent.isEmpty()) << table.toStdString();
        dialogs->messages.clear();
        link::UploadMmcData(msgId, link::kPhaseSheetSave);
        ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
        st->ProgramDb->execute(QStringLiteral("DELETE FROM [") + table + QLatin1Char(']'));
        ASSERT_TRUE(link::RequestMmcData(msgId, 255, QString())) << lastMessage().toStdString();
        EXPECT_EQ(intRows(table), sent) << table.toStdString();
        EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    }

    QString lastMessage() { return dialogs->messages.isEmpty() ? QString() : dialogs->messages.last().text; }
    static QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }
};

} // namespace dravin::test
