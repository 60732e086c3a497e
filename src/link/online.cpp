#include "link/online.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "files/passcodeform.h"
#include "files/siteguard.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/request.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dravin::link {

namespace {

// Schema version above which the user is asked before going on.
constexpr int16_t kNewestKnownVersion = 375;
// The system kind whose country need not match the file's.
constexpr int kOwnSystemKind = 38;

void setMainMode(int mode)
{
    if (app::MainWindowApi *main = app::mainWindow())
        main->SetMainMode(mode);
}

// A value of a first row; Null when the table, the row or the column is
// missing.
QVariant firstRowValue(const QString &sql, int column)
{
    app::State &st = app::state();
    if (!st.ProgramDb)
        return {};
    try {
        st.SqlText = sql;
        auto rs = st.ProgramDb->openRecordset(st.SqlText);
        if (rs->recordCount() == 0 || column >= rs->fieldCount())
            return {};
        rs->moveFirst();
        return rs->value(column);
    } catch (const db::DbError &) {
        return {};
    }
}

bool present(const QVariant &v) { return !v.isNull() && v.toString().trimmed() != QLatin1String("255"); }

int number(const QVariant &v) { return v.toString().trimmed().toInt(); }

QString passCodeOf(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString adminPassCode()
{
    return passCodeOf(firstRowValue(QStringLiteral("SELECT * FROM 201 WHERE tenant_no = 0"), 1));
}

void setCancelVisible(bool visible)
{
    if (app::DispMsgWindow *form = app::DispMsgForm())
        form->setCancelVisible(visible);
}

} // namespace

OnLineServices &onLineServices()
{
    static OnLineServices services;
    return services;
}

QString WorkDbPath()
{
    const QString dbDir = system::dbFolder();
    const QFileInfo info(dbDir);
    if (info.isDir() && info.isWritable())
        return QDir(dbDir).filePath(QStringLiteral("workdb.mdb"));
    QDir user(system::writableFolder());
    user.mkpath(QStringLiteral("DB_12"));
    return user.filePath(QStringLiteral("DB_12/workdb.mdb"));
}

bool ReopenWorkDb()
{
    app::State &st = app::state();
    const QString path = WorkDbPath();
    if (st.ProgramDb && st.ProgramDb->isOpen() && QFileInfo(st.ProgramDb->path()) == QFileInfo(path))
        return true;
    try {
        st.ProgramDb = db::Database::open(path);
        return true;
    } catch (const db::DbError &) {
        st.ProgramDb.reset();
        return false;
    }
}

namespace {

// The window that goes on with a transfer (1 upload, 2 download).
bool transferWindowInstalled(int transferMode)
{
    const OnLineServices &services = onLineServices();
    return transferMode == 1 ? bool(services.showCompareWindow) : bool(services.showSelectItemWindow);
}

void tellTransferUnavailable()
{
    dialogs::MsgBox(app::GetLangText(2044), dialogs::Icon::Information, dialogs::Buttons::Ok);
}

} // namespace

void LinkMenuCommand(int index)
{
    app::State &st = app::state();
    OnLineServices &services = onLineServices();
    if ((index == 2 || index == 3) && !transferWindowInstalled(index == 2 ? 2 : 1)) {
        st.TransferMode = 0;
        tellTransferUnavailable();
        return;
    }
    switch (index) {
    case 0:
        GoOnLine();
        break;
    case 1:
        DisconnectFromSystem();
        break;
    case 2: {
        st.TransferMode = 2;
        const QString text = app::GetLangText(9192) + QLatin1Char('\n') + app::GetLangText(9193) + QLatin1Char('\n')
                             + app::GetLangText(9194);
        switch (dialogs::MsgBox(text, dialogs::Icon::Question, dialogs::Buttons::YesNoCancel, app::GetLangText(2274))) {
        case dialogs::Answer::Yes:
            if (services.selectDbFile)
                services.selectDbFile(0);
            break;
        case dialogs::Answer::No:
            if (services.selectDbFile)
                services.selectDbFile(1);
            break;
        default:
            st.TransferMode = 0;
            break;
        }
        break;
    }
    case 3:
        st.TransferMode = 1;
        if (services.selectDbFile)
            services.selectDbFile(1);
        break;
    case 5:
        if (services.showLinkSetup)
            services.showLinkSetup();
        break;
    case 7:
        if (services.showModemTest)
            services.showModemTest();
        break;
    default:
        break;
    }
}

void GoOnLine()
{
    app::State &st = app::state();
    LinkContext &ctx = linkContext();
    OnLineServices &services = onLineServices();
    ctx.LanWaitTicks = 0;

    // The open file stays aside until the log-in has succeeded: when it
    // fails the tool goes on with that file as before.
    std::unique_ptr<db::Database> previous = std::move(st.ProgramDb);
    const QString path = WorkDbPath();
    if (!services.createDbFromTemplate || !services.createDbFromTemplate(path)) {
        st.ProgramDb = std::move(previous);
        dialogs::MsgBox(app::GetLangText(9339), dialogs::Icon::Critical, dialogs::Buttons::Ok);
        return;
    }
    // The work database will hold the exchange's own codes: its owner alone
    // may read it (the journal files SQLite makes beside it take the same
    // permissions).
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    LinkTransport &transport = ctx.transport();
    transport.OpenCommLog();
    if ((st.LinkKind == 1 && !transport.DialRemoteModem()) || !ConnectToSystem()) {
        st.ProgramDb = std::move(previous);
        return;
    }
    previous.reset();
    st.OnLine = true;
    if (services.checkSystemId && services.checkSystemId()) {
        if (services.showPassCodeWindow)
            services.showPassCodeWindow();
    } else {
        dialogs::MsgBox(app::GetLangText(9337), dialogs::Icon::Critical, dialogs::Buttons::Ok);
        DisconnectFromSystem();
    }
}

void LoadExchangeFacts(files::PassCodeForm &form)
{
    app::State &st = app::state();
    if (st.OldProtocol) {
        const QVariant country = firstRowValue(QStringLiteral("SELECT * FROM 812"), 0);
        st.CountryCode = static_cast<int16_t>(country.isNull() ? 255 : number(country));
        const QVariant lockOut = firstRowValue(QStringLiteral("SELECT * FROM 501 WHERE timer_no = 51"), 2);
        st.LockOutMinutes = static_cast<uint8_t>(lockOut.isNull() ? 5 : number(lockOut));
        const QVariant major = firstRowValue(QStringLiteral("SELECT * FROM 727 WHERE [index] = 0"), 5);
        const QVariant minor = firstRowValue(QStringLiteral("SELECT * FROM 727 WHERE [index] = 0"), 6);
        const int16_t version = static_cast<int16_t>(major.isNull() ? 100 : number(major) * 100 + number(minor));
        st.SystemVersion = version;
        st.SourceVersion = version;
        form.setStoredPassCode(st.UserMode == app::SUPER
                                   ? passCodeOf(firstRowValue(QStringLiteral("SELECT * FROM 801"), 0))
                                   : adminPassCode());
        return;
    }

    if (!st.ProgramDb)
        return;
    std::unique_ptr<db::Recordset> rs;
    try {
        st.SqlText = QStringLiteral("SELECT * FROM 20000");
        rs = st.ProgramDb->openRecordset(st.SqlText);
    } catch (const db::DbError &) {
        return;
    }
    if (rs->recordCount() == 0)
        return;
    rs->moveFirst();
    auto col = [&rs](int i) { return i < rs->fieldCount() ? rs->value(i) : QVariant(); };
    st.SystemKind = static_cast<int16_t>(present(col(0)) ? number(col(0)) : 1);
    st.SystemVersion = static_cast<int16_t>(number(col(1)) * 100 + number(col(2)));
    st.SourceVersion = present(col(6)) && present(col(7)) ? static_cast<int16_t>(number(col(6)) * 100 + number(col(7)))
                                                          : st.SystemVersion;
    st.CountryCode = static_cast<int16_t>(present(col(3)) ? number(col(3)) : 255);
    st.LockOutMinutes = static_cast<uint8_t>(present(col(5)) ? number(col(5)) : 5);
    st.YozType = static_cast<uint8_t>(present(col(8)) ? number(col(8)) : 0);
    form.setStoredPassCode(st.UserMode == app::SUPER ? passCodeOf(col(4)) : adminPassCode());
}

bool ExchangePassCodeAccepted(files::PassCodeForm &)
{
    app::State &st = app::state();
    OnLineServices &services = onLineServices();
    using namespace dialogs;
    if (services.setDbVersion)
        services.setDbVersion();
    if (st.DbVersion > kNewestKnownVersion) {
        const QString text = app::GetLangText(2229) + QStringLiteral("\r\n") + app::GetLangText(2230)
                             + QStringLiteral("\r\n") + app::GetLangText(2231);
        if (MsgBox(text, Icon::Question, Buttons::YesNo) != Answer::Yes) {
            DisconnectFromSystem();
            return false;
        }
    }

    EnableLockOutTimer(false);
    app::ShowDispMsg(app::GetLangText(6029), app::GetLangText(6020));
    setCancelVisible(true);
    for (int16_t id : PassCodeStartupMessages()) {
        RequestStartupMessage(id);
        if (st.CancelRequest || st.LinkState != 1) {
            app::HideDispMsg();
            MsgBox(app::GetLangText(2406), Icon::Critical, Buttons::Ok, app::GetLangText(2407));
            DisconnectFromSystem();
            return false;
        }
    }
    setCancelVisible(false);
    app::HideDispMsg();
    setMainMode(app::ModeOnLine);
    st.OnLine = true;
    EnableLockOutTimer(true);
    return true;
}

void TransferPassCodeAccepted(files::PassCodeForm &form)
{
    app::State &st = app::state();
    OnLineServices &services = onLineServices();
    using namespace dialogs;

    // Whoever accepted the code, the window's own connection to the file
    // goes before the file is taken.
    form.closeFile();
    if (!transferWindowInstalled(st.TransferMode)) {
        // Nothing would work on the file: leave it as it is, closed.
        tellTransferUnavailable();
        PassCodeCancelled(form);
        return;
    }
    bool matches = true;
    if (st.CountryCode != form.FileCountry && st.SystemKind != kOwnSystemKind) {
        MsgBox(app::GetLangText(2221), Icon::Critical, Buttons::Ok, app::GetLangText(2222));
        matches = false;
    } else if (!services.systemFamilyMatch || !services.systemFamilyMatch(st.SystemKind, form.FileSystemKind)) {
        MsgBox(app::GetLangText(2223) + QStringLiteral("\r\n") + app::GetLangText(2224), Icon::Critical, Buttons::Ok,
               app::GetLangText(2225));
        matches = false;
    }
    if (matches) {
        if (services.versionUpDatabase) {
            st.VersionUpRunning = true;
            // Every file is checked before it is taken into use, whatever
            // its version; one that is refused or could not be converted
            // (damaged, or in use) is not transferred; the user has been
            // told why.
            matches = services.versionUpDatabase(form.FileVersion);
            st.VersionUpRunning = false;
        }
        try {
            if (matches)
                st.ProgramDb = files::OpenSiteFile(st.DbFilePath);
        } catch (const db::DbError &e) {
            // The file is not taken: the user hears why.
            MsgBox(files::SiteFileErrorText(e), Icon::Critical, Buttons::Ok);
            matches = false;
        }
    }
    if (!matches) {
        ReopenWorkDb();
        st.TransferMode = 0;
        return;
    }
    // The file is taken: its base station type is the one in force.
    form.takeBaseStationType();
    if (st.TransferMode == 1) {
        if (services.showCompareWindow)
            services.showCompareWindow();
    } else if (services.showSelectItemWindow) {
        services.showSelectItemWindow();
    }
}

void PassCodeCancelled(files::PassCodeForm &form)
{
    app::State &st = app::state();
    if (form.situation() != files::PassCodeForm::Situation::Transfer) {
        DisconnectFromSystem();
        return;
    }
    ReopenWorkDb();
    st.TransferMode = 0;
    setMainMode(app::ModeOnLine);
    ResetCommState();
    EnableLockOutTimer(true);
}

} // namespace dravin::link
