// A tool process for the memory tests of the program-file upload: it chooses
// one program file as Open does and, when given a port, fetches the stored
// file list from the program-file service there (on 127.0.0.1) and uploads
// the file on line, without a pause between blocks.  It writes on its
// standard output how far its resident memory rose over the choice and the
// upload above what it held before (its peak, KiB), then whether the file
// was taken, then each message shown, one a line.
//
//   dravin-upload-child <file> <port or 0> <address space headroom MiB or 0>
//
// With a headroom the process's address space is capped at what it uses
// before the choice plus the headroom, as on a machine short of memory.
// A process of its own, so that the memory measured is the upload's alone.
#include "core/startup.h"
#include "core/state.h"
#include "fileupload/uploadsession.h"
#include "link/clock.h"
#include "link/linkstate.h"
#include "platform/dialogs/scripted.h"
#include "support/procstatus.h"
#include "support/testsupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

using namespace dravin;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 4)
        return 64;
    const QString path = args[1];
    const quint16 port = quint16(args[2].toUInt());
    const long headroomMiB = args[3].toLong();

    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    app::RunOkStep(app::SUPER);
    link::ScopedLinkContext context(std::make_unique<link::SystemClock>());
    st->LinkKind = 2;
    st->IpAddress = QStringLiteral("127.0.0.1");

    fileupload::FileUploadSession session(port != 0, port != 0);
    session.filePort = port;
    session.times.onLinePauseMs = 0;
    if (port != 0 && !session.RequestFileUploadConnect())
        return 2;
    if (port != 0)
        session.DispFileListIntoGrid();

    if (headroomMiB > 0) {
        const rlim_t cap = rlim_t(test::ProcessStatusKiB("VmSize") + headroomMiB * 1024) * 1024;
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
    }
    const long before = test::ProcessStatusKiB("VmRSS");
    const bool taken = session.OpenFile(path);
    if (taken && port != 0)
        session.Upload();
    const long peak = test::ProcessStatusKiB("VmHWM");
    std::printf("%ld\n%d\n", peak - before, taken ? 1 : 0);
    for (const auto &m : dialogs->messages)
        std::printf("%s\n", m.text.toUtf8().constData());
    return 0;
}
