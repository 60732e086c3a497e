#include "app/application.h"


#include "app/frmLink.h"
#include "app/frmStart.h"
#include "app/frmTrace.h"
#include "core/hooks.h"
#include "app/mdiDravin.h"
#include "app/windows.h"
#include "core/startup.h"
#include "files/siteguard.h"
#include "fileupload/linkframeport.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/instance.h"
#include "link/install.h"
#include "print/windows/frmPrint.h"
#include "print/windows/frmReport.h"
#include "core/language.h"
#include "core/state.h"
#include "sheetwindow/opener.h"

#include <QApplication>

namespace dravin::app {

namespace {
const QString kDuplication = QStringLiteral("Duplication Dravin...");

QString lockPath()
{
    const QByteArray env = qgetenv("DRAVIN_LOCK");
    return env.isEmpty() ? system::SingleInstance::defaultLockPath() : QString::fromLocal8Bit(env);
}
} // namespace

int Main(const QStringList &arguments)
{
    InstallWindows();
    system::SingleInstance instance(lockPath());
    if (!instance.acquired()) {
        // Another copy runs: say so and end before anything is read or written.
        dialogs::MsgBox(kDuplication, dialogs::Icon::Information, dialogs::Buttons::Ok, kDuplication);
        return 0;
    }
    ReadStartupSettings();
    // What a writer of this tool killed at work left in the folders the
    // tool writes into goes now, before anything new is written there.
    files::RemoveLeftoversAtStart();
    // The subsystems put their entry points into the main window's hooks.
    sheet::InstallSheetOpener();
    link::InstallLinkHooks();
    // Program files go in serial frames on the main link when it is serial.
    fileupload::InstallLinkSerialFramePort();
    InstallLinkWindows();
    // The sheet's Print opens the print window.
    print::InstallPrintWindows();
    // The Report menu opens the report window.
    print::InstallReportWindows();
    InstallCommandWindows();
    mainHooks().ShowTraceWindow = [] { ShowTraceWindow(); };

    int exitCode = 0;
    mdiDravin *main = nullptr;
    auto *start = new frmStart(
        CommandLineText(arguments),
        [&main] {
            main = new mdiDravin;
            main->setAttribute(Qt::WA_DeleteOnClose);
            main->show();
        },
        [&exitCode](int code) {
            exitCode = code;
            QCoreApplication::exit(code);
        });
    start->show();
    const int rc = QApplication::exec();
    return exitCode ? exitCode : rc;
}

} // namespace dravin::app
