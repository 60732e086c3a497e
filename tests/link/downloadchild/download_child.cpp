// A tool process for the crash tests of the bulk download: it goes on line
// to an exchange simulator of its own (in this process, on loopback) that
// holds the store of a fixture file, and downloads every program of the
// download list into a site file, until the test kills it at a moment of its
// choosing.  It says "ready" on its standard output when the download
// begins and "done" when it finished.
//
//   dravin-download-child <fixture> <site file>
#include "core/startup.h"
#include "core/state.h"
#include "exchange-sim/exchangesimulator.h"
#include "files/siteguard.h"
#include "core/progress.h"
#include "link/bulktransfer.h"
#include "link/clock.h"
#include "link/install.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "platform/dialogs/scripted.h"
#include "support/nulltransferview.h"
#include "support/testsupport.h"

#include <QApplication>

#include <cstdio>

using namespace dravin;

namespace {

using NullView = test::NullTransferView;

void say(const char *word)
{
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int download(const QString &fixture, const QString &site)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    app::RunOkStep(app::SUPER);
    link::ScopedLinkContext context(std::make_unique<link::SystemClock>());
    link::InstallLinkHooks();

    sim::ExchangeSimulator simulator;
    QString error;
    if (!simulator.loadFixture(fixture, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const auto ports = simulator.start(0, 0);
    if (!ports)
        return 2;
    context->lanPorts = {ports->listen, ports->takeover};
    st->LinkKind = 2;
    st->IpAddress = QStringLiteral("127.0.0.1");
    if (!link::onLineServices().createDbFromTemplate(link::WorkDbPath()) || !link::ConnectToSystem())
        return 2;
    st->OnLine = true;

    st->DbFilePath = site;
    st->TransferMode = 2;
    st->ProgramDb = files::OpenSiteFile(site);
    NullView view;
    const QVector<link::LoadMessage> list = link::BuildDownloadList(link::LoadItemSelection(2).items());
    say("ready");
    const link::BulkRun run = link::RunBulkDownload(list, view);
    st->ProgramDb.reset();
    link::CloseLink();
    simulator.stop();
    app::CloseSharedDatabases();
    if (!run.finished || !run.error.isEmpty()) {
        // The test shows what the child wrote here when it fails.
        std::fprintf(stderr, "%s\n", qPrintable(run.error.isEmpty() ? link::RunReport(run) : run.error));
        return 3;
    }
    say("done");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 3)
        return 64;
    try {
        return download(args[1], args[2]);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 3;
    }
}
