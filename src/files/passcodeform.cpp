#include "files/passcodeform.h"
#include "files/sitefiles.h"

#include "core/declaredcolumns.h"
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/programlist.h"
#include "core/startup.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/passcode.h"
#include "files/siteguard.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>

#include <cstdlib>
#include <tuple>

namespace dravin::files {

namespace {

void defaultEnd(int exitCode)
{
    app::CloseSharedDatabases();
    if (QCoreApplication::instance())
        QCoreApplication::exit(exitCode);   // every running event loop returns
    else
        std::exit(exitCode);
}

EndProgramHook &endHook()
{
    static EndProgramHook hook = defaultEnd;
    return hook;
}

void setMainMode(int mode)
{
    if (app::MainWindowApi *main = app::mainWindow())
        main->SetMainMode(mode);
}

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

} // namespace

PassCodeOnLineHooks &passCodeOnLineHooks()
{
    static PassCodeOnLineHooks hooks;
    return hooks;
}

EndProgramHook setEndProgramHook(EndProgramHook hook)
{
    EndProgramHook previous = std::move(endHook());
    endHook() = hook ? std::move(hook) : EndProgramHook(defaultEnd);
    return previous;
}

void EndProgram(int exitCode) { endHook()(exitCode); }

bool SystemFamilyMatch(int exchangeKind, int fileKind)
{
    static const std::pair<int, int> groups[] = {{1, 4},   {5, 8},   {9, 12},  {13, 16}, {17, 18},
                                                 {19, 20}, {21, 21}, {30, 33}, {34, 37}, {38, 38}};
    for (const auto &[lo, hi] : groups)
        if (in(exchangeKind, lo, hi))
            return in(fileKind, lo, hi);
    return false;
}

PassCodeForm::PassCodeForm()
{
    const app::State &st = app::state();
    if (!st.OnLine)
        situation_ = Situation::OffLine;
    else
        situation_ = st.TransferMode != 0 ? Situation::Transfer : Situation::Exchange;

    if (situation_ == Situation::Exchange) {
        if (passCodeOnLineHooks().loadExchangeFacts)
            passCodeOnLineHooks().loadExchangeFacts(*this);
        loaded_ = true;
        return;
    }
    try {
        loadFileFacts();
        loaded_ = true;
    } catch (const db::DbError &e) {
        candidate_.reset();
        refusal_ = SiteFileErrorText(e);
        // A transfer's file refused before its code is asked for ends the
        // transfer as a cancel does: the tool stays on line with its work
        // database, no transfer pending.
        if (situation_ == Situation::Transfer && passCodeOnLineHooks().cancelled)
            passCodeOnLineHooks().cancelled(*this);
    }
}

PassCodeForm::~PassCodeForm() = default;

void PassCodeForm::loadFileFacts()
{
    app::State &st = app::state();
    // Read-only until the code is accepted: a refused or cancelled code
    // leaves the file as it was and the open database in place.
    SiteFileProblem problem = SiteFileProblem::None;
    QString detail;
    candidate_ = OpenSiteFileForCheck(st.DbFilePath, &problem, db::kStatementTimeLimitMs, &detail);
    if (!candidate_)
        throw db::DbError(3343, SiteFileProblemText(problem, detail));
    st.SqlText = QStringLiteral("SELECT * FROM file_info");
    const FileFacts facts = ReadFileFacts(*candidate_);
    StoredPassCode = facts.storedPassCode;
    FileCountry = facts.country;
    FileSystemKind = facts.systemKind;
    FileVersion = facts.version;

    // The base station type; a file without table 8455 or its row leaves
    // the tool's.  The file's tables are not checked yet (an older file's
    // are checked by the version-up): field 56 is the template's column of
    // that place, found by its name wherever the file holds it.
    if (candidate_->tableExists(QStringLiteral("8455"))) {
        st.SqlText = QStringLiteral("SELECT * FROM 8455 WHERE item_no = 0 and yoz_no = 0");
        auto rs = candidate_->openRecordset(app::DeclaredColumnsIn(*candidate_, st.SqlText));
        if (rs->recordCount() > 0) {
            rs->moveFirst();
            const QVariant v = rs->fieldCount() > 56 ? rs->value(56) : QVariant();
            FileYozType = v.isNull() || v.toInt() == 255 ? 0 : static_cast<uint8_t>(v.toInt());
        }
    }
}

void PassCodeForm::takeBaseStationType() const
{
    if (FileYozType)
        app::state().YozType = *FileYozType;
}

bool PassCodeForm::adminHasPrograms()
{
    app::State &st = app::state();
    if (!st.ProgramDb || !st.ProgramDb->tableExists(QStringLiteral("802")))
        return false;
    try {
        st.SqlText = QStringLiteral("SELECT * FROM 802 WHERE tenant1 = 1 ORDER BY mmc_no");
        return st.ProgramDb->openRecordset(st.SqlText)->recordCount() > 0;
    } catch (const db::DbError &) {
        return false;
    }
}

PassCodeForm::Outcome PassCodeForm::ok(const QString &typed)
{
    using namespace dialogs;
    app::State &st = app::state();
    if (typed.isEmpty()) {
        MsgBox(app::GetLangText(2220), Icon::Information, Buttons::Ok, app::GetLangText(2024));
        return Outcome::Empty;
    }
    if (!PassCodeMatches(typed, StoredPassCode)) {
        if (WrongTries >= 2) {
            MsgBox(app::GetLangText(2203), Icon::Critical, Buttons::Ok, app::GetLangText(2201));
            if (st.OnLine) {
                if (passCodeOnLineHooks().disconnect)
                    passCodeOnLineHooks().disconnect();
            } else {
                st.ProgramDb.reset();
            }
            candidate_.reset();
            st.SheetInfoDb.reset();
            EndProgram(0);
            return Outcome::Ended;
        }
        MsgBox(app::GetLangText(2226), Icon::Critical, Buttons::Ok, app::GetLangText(2024));
        ++WrongTries;
        return Outcome::Wrong;
    }

    switch (situation_) {
    case Situation::Transfer:
        candidate_.reset();
        if (beforeTransfer)
            beforeTransfer();
        if (passCodeOnLineHooks().transferAccepted)
            passCodeOnLineHooks().transferAccepted(*this);
        return Outcome::Accepted;
    case Situation::Exchange:
        if (passCodeOnLineHooks().exchangeAccepted && !passCodeOnLineHooks().exchangeAccepted(*this))
            return Outcome::Accepted;
        break;
    case Situation::OffLine: {
        // The window's own connection to the file it checked is closed
        // first: held open, it would be taken for another program's (a file
        // in WAL mode keeps its log open while a connection reads it).
        candidate_.reset();
        std::unique_ptr<db::Database> file;
        try {
            file = OpenSiteFile(st.DbFilePath);
        } catch (const db::DbError &e) {
            candidate_.reset();
            MsgBox(SiteFileErrorText(e), Icon::Critical, Buttons::Ok);
            return Outcome::TurnedBack;
        }
        // A sheet kept open with its edits keeps its file the open one.
        if (!CloseSheetsOfOpenFile())
            return Outcome::TurnedBack;
        st.ProgramDb = std::move(file);
        // The version-up reads the site's facts from the state; a file it
        // refuses leaves them as they were.
        const auto kept = std::make_tuple(st.CountryCode, st.SystemKind, st.SourceVersion, st.SystemVersion);
        st.CountryCode = FileCountry;
        st.SystemKind = FileSystemKind;
        st.SourceVersion = FileVersion;
        st.SystemVersion = FileVersion;
        setMainMode(app::ModeFileOpen);
        // A version-up that refused the file ended the open (and said why).
        if (!st.ProgramDb) {
            std::tie(st.CountryCode, st.SystemKind, st.SourceVersion, st.SystemVersion) = kept;
            return Outcome::TurnedBack;
        }
        takeBaseStationType();
        break;
    }
    }

    if (st.UserMode == app::ADMIN && !adminHasPrograms()) {
        MsgBox(app::GetLangText(9331) + QLatin1Char('\n') + app::GetLangText(9332), Icon::Information, Buttons::Ok);
        if (st.OnLine) {
            if (passCodeOnLineHooks().disconnect)
                passCodeOnLineHooks().disconnect();
        } else {
            setMainMode(app::ModeFileClosed);
            st.ProgramDb.reset();
        }
        return Outcome::TurnedBack;
    }
    try {
        app::MakeMmcList(app::ListSheets, st.MmcList);
    } catch (const db::DbError &) {
        // The list keeps what was built.
    }
    if (app::MainWindowApi *main = app::mainWindow())
        main->SetTreeDisplay();
    return Outcome::Accepted;
}

bool PassCodeForm::cancel()
{
    using namespace dialogs;
    if (MsgBox(app::GetLangText(2200), Icon::Question, Buttons::YesNo, app::GetLangText(2201)) != Answer::Yes)
        return false;
    candidate_.reset();
    // Off line nothing more: the open file (if any) stays open.
    if (app::state().OnLine && passCodeOnLineHooks().cancelled)
        passCodeOnLineHooks().cancelled(*this);
    return true;
}

} // namespace dravin::files
