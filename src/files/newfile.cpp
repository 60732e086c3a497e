#include "files/newfile.h"
#include "platform/db/safety.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/programlist.h"
#include "core/state.h"
#include "files/dialplan.h"
#include "files/fileinfo.h"
#include "files/sitefiles.h"
#include "files/siteguard.h"
#include "platform/dialogs/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace dravin::files {

namespace {

// Country codes the list offers.
constexpr int kLastCountryCode = 46;
// The country preselected in the list.
constexpr int16_t kDefaultCountryCode = 1;
// "The new file could not be created."
constexpr int16_t kTextCreateFailed = 9338;
// The causes a failed write gives the user: a place that cannot be written,
// a file another program holds.
constexpr int16_t kTextNotWritable = 32277;
constexpr int16_t kTextDiskFull = 32278;
constexpr int16_t kTextFileBusy = 32279;

std::unique_ptr<db::Recordset> itemRows(int mmcNo)
{
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        throw db::DbError(3024, QStringLiteral("The layout database is not open."));
    st.SqlText = QStringLiteral("SELECT * FROM %1 WHERE mmc_no = %2").arg(st.ItemTable).arg(mmcNo);
    return st.SheetInfoDb->openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(st.ItemTable)), {mmcNo});
}

// Off line the window makes a file of the tool's own system kind, so the
// item texts are looked up for that kind while it runs, whatever kind the
// tool last had (a first start has none yet).
class OwnKindLookups {
public:
    OwnKindLookups() : previous_(app::state().SystemKind)
    {
        if (!app::state().OnLine)
            app::state().SystemKind = kOwnSystemKind;
    }
    ~OwnKindLookups() { app::state().SystemKind = previous_; }

private:
    int16_t previous_;
};

// Removes the file under construction unless it was moved into place.
struct StagingGuard {
    QString path;
    bool keep = false;
    ~StagingGuard()
    {
        if (!keep)
            QFile::remove(path);
    }
};

// The sheet of 802 shows a program the table has no row for at its default
// level, and the ADMIN user mode reads only the table: the new file gets a
// row, both tenants at level 1, for every program of the site whose tree
// row offers it by default, so that both see the same.
void StoreDefaultLevels802(db::Database &file, db::Database &layout, int16_t version)
{
    app::State &st = app::state();
    // The site's applicability is that of the new file's version.
    const int16_t previousVersion = st.DbVersion;
    st.DbVersion = version;
    struct Restore {
        int16_t &target;
        int16_t value;
        ~Restore() { target = value; }
    } restore{st.DbVersion, previousVersion};

    constexpr int kSheetAndDefaultOffer = app::ListSheets | 16;
    auto rows = layout.openRecordset(QStringLiteral("SELECT * FROM TREE_TEXT ORDER BY mmc_name"));
    QStringList offered;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const int flag = rows->value(QStringLiteral("flag")).toInt();
        if ((flag & kSheetAndDefaultOffer) != kSheetAndDefaultOffer
            || !app::IsValidForSystem(rows->text(QStringLiteral("country")).trimmed(),
                                      rows->text(QStringLiteral("System")).trimmed(),
                                      rows->text(QStringLiteral("Version")).trimmed()))
            continue;
        const QString number = QString::number(rows->value(QStringLiteral("mmc_no")).toInt());
        if (!offered.contains(number))
            offered << number;
    }
    for (const QString &number : offered)
        file.execute(QStringLiteral("INSERT OR REPLACE INTO [802] (mmc_no, tenant1, tenant2) VALUES (?, 1, 1)"),
                     {number});
}

// Moves the file built at `staging` to `path` in one step (see
// PlaceSiteFile); the staged file is kept once it took the place.  False
// when `path` is left as it was.
bool ReplaceWithStaged(StagingGuard &staging, const QString &path)
{
    if (!PlaceSiteFile(staging.path, path))
        return false;
    staging.keep = true;
    return true;
}

} // namespace

NewFileOnLineHooks &newFileOnLineHooks()
{
    static NewFileOnLineHooks hooks;
    return hooks;
}

namespace {

std::function<void(db::Database &)> &newFileFillHook()
{
    static std::function<void(db::Database &)> hook;
    return hook;
}

// The mode PlaceSiteFile gives a file that takes the place of the plain
// file at `path` (its mode, and the user may write it); -1 where nothing or
// a link stands there (the mode of any new file).
int replacingModeFor(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int((info.st_mode & 0777) | S_IWUSR);
}

// Why a rename into the place of `path` failed, in the user's words: a
// name kept beside a site file, a place that cannot be written, a full
// disk, or the system's own words.  Empty when nothing tells.
QString placeFailure(const QString &path, int error)
{
    if (const QString refusal = CompanionRefusal(path); !refusal.isEmpty())
        return refusal;
    switch (error) {
    case 0: return {};
    case EACCES:
    case EPERM:
    case EROFS: return app::GetLangText(kTextNotWritable);
    case ENOSPC:
    case EDQUOT: return app::GetLangText(kTextDiskFull);
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

void SetNewFileFillHook(std::function<void(db::Database &)> hook) { newFileFillHook() = std::move(hook); }

std::optional<int16_t> BuildNewFile(const QString &path, const QString &countryName, const QString &passCode,
                                    QString *why)
{
    const auto failed = [why](const QString &reason) -> std::optional<int16_t> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    app::State &st = app::state();
    if (!st.SheetInfoDb)
        return std::nullopt;
    // The file being replaced must not be open in another tool; leftovers of
    // an earlier New that crashed in this folder go first.
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere)
        return failed(SiteFileProblemText(SiteFileProblem::InUse));
    RemoveStaleLeftovers(QFileInfo(path).absolutePath());
    StagingGuard staging{StagingPathFor(path)};
    try {
        QString reason;
        auto file = CopyTemplate(staging.path, false, &reason, path);
        if (!file)
            return failed(reason);
        if (newFileFillHook())
            newFileFillHook()(*file);
        std::optional<int16_t> version;
        {
            db::Transaction trans(*file);
            files::InitialDialNumberPlan(*file, *st.SheetInfoDb);
            version = StampFileInfo(*file, st.SystemKind, st.CountryCode, countryName, passCode,
                                    st.OnLine ? std::optional<int16_t>(st.DbVersion) : std::nullopt);
            if (!version)
                return std::nullopt;   // no row of the template serves the country
            StoreDefaultLevels802(*file, *st.SheetInfoDb, *version);
            trans.commit();
        }
        file.reset();
        errno = 0;
        if (!ReplaceWithStaged(staging, path))
            return failed(placeFailure(path, errno));
        return version;
    } catch (const db::DbError &e) {
        return failed(app::DbErrorText(e));
    }
}

bool CopyOpenFileTo(db::Database &open, const QString &path, QString *why)
{
    // Neither the file itself, nor the template, nor a file another tool
    // has open is written.
    if (SamePath(open.path(), path) || SamePath(TemplatePath(), path))
        return false;
    const SiteLock lock = LockSiteFile(path);
    if (lock.heldElsewhere) {
        if (why)
            *why = app::GetLangText(kTextFileBusy);
        return false;
    }
    RemoveStaleLeftovers(QFileInfo(path).absolutePath());
    StagingGuard staging{StagingPathFor(path)};
    try {
        // The engine's backup copies what the connection reads, page by
        // page: committed pages of a log included, never a write caught
        // half done.
        db::BackupDatabaseTo(open, staging.path, replacingModeFor(path));
    } catch (const db::DbError &e) {
        // The cause in the user's words where it is one of the known ones,
        // else the engine's own.
        if (why)
            *why = app::DbErrorText(e);
        return false;
    }
    errno = 0;
    if (ReplaceWithStaged(staging, path))
        return true;
    // The rename into the place of a file of that name.
    if (why)
        *why = placeFailure(path, errno);
    return false;
}

NewFileForm::NewFileForm()
{
    app::State &st = app::state();
    const OwnKindLookups ownKind;
    FillingLists = true;
    CountryRs = itemRows(812);
    SystemRs = itemRows(1000);
    if (st.OnLine) {
        countries_ << app::GetItemText(*CountryRs, st.CountryCode);
        systems_ << app::GetItemText(*SystemRs, st.SystemKind);
        selectedCountry_ = 0;
        listsEnabled_ = false;
    } else {
        for (int16_t code = 0; code <= kLastCountryCode; ++code) {
            const QString name = app::GetItemText(*CountryRs, code);
            if (!name.isEmpty())
                countries_ << name;
        }
        std::stable_sort(countries_.begin(), countries_.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        selectedCountry_ = countries_.indexOf(app::GetItemText(*CountryRs, kDefaultCountryCode));
        fillSystems();
    }
    FillingLists = false;
}

NewFileForm::~NewFileForm() = default;

void NewFileForm::fillSystems()
{
    const OwnKindLookups ownKind;
    systems_.clear();
    systems_ << app::GetItemText(*SystemRs, kOwnSystemKind);
}

void NewFileForm::countryChosen(const QString &text)
{
    if (FillingLists)
        return;
    {
        const OwnKindLookups ownKind;
        app::state().CountryCode = app::GetItemId(*CountryRs, text.trimmed());
    }
    fillSystems();
}

bool NewFileForm::confirmCancel()
{
    using namespace dialogs;
    return MsgBox(app::GetLangText(2200), Icon::Question, Buttons::YesNo, app::GetLangText(2201)) == Answer::Yes;
}

bool NewFileForm::InitialDialNumberPlan()
{
    app::State &st = app::state();
    if (!st.ProgramDb || !st.SheetInfoDb)
        return false;
    return files::InitialDialNumberPlan(*st.ProgramDb, *st.SheetInfoDb);
}

NewFileForm::Outcome NewFileForm::ok(const QString &countryText, const QString &systemText,
                                     const QString &password, const QString &confirm)
{
    using namespace dialogs;
    app::State &st = app::state();
    // A code is its text without leading and trailing blanks, here and when
    // it is typed to open the file; one of blanks only would lock the file.
    if (password.size() != 4 || password.trimmed().isEmpty()) {
        MsgBox(app::GetLangText(2202), Icon::Information, Buttons::Ok, app::GetLangText(2024));
        return Outcome::PassCodeLength;
    }
    if (confirm.trimmed() != password.trimmed()) {
        MsgBox(app::GetLangText(2204), Icon::Critical, Buttons::Ok, app::GetLangText(2024));
        return Outcome::ConfirmDiffers;
    }

    // The sheets of the open file close before anything is made: one kept
    // open with its edits (Cancel, a failed save) keeps the file open, and
    // no new file is made.
    if (!CloseSheetsOfOpenFile())
        return Outcome::Failed;
    const int16_t previousCountry = st.CountryCode;
    const int16_t previousKind = st.SystemKind;
    if (!st.OnLine) {
        int16_t country = 0, kind = 0;
        {
            const OwnKindLookups ownKind;
            country = app::GetItemId(*CountryRs, countryText.trimmed());
            kind = app::GetItemId(*SystemRs, systemText.trimmed());
        }
        st.CountryCode = country;
        st.SystemKind = kind;
    }

    QString why;
    const std::optional<int16_t> version =
        BuildNewFile(st.DbFilePath, countryText.trimmed(), password.trimmed(), &why);
    std::unique_ptr<db::Database> file;
    if (version) {
        try {
            file = OpenSiteFile(st.DbFilePath);
        } catch (const db::DbError &e) {
            why = SiteFileErrorText(e);
        }
    }
    if (!file) {
        // The open database and the site stay as they were.  The user is
        // told which file could not be made, and why where that is known.
        st.CountryCode = previousCountry;
        st.SystemKind = previousKind;
        QString text = app::GetLangText(kTextCreateFailed) + u'\n' + QDir::toNativeSeparators(st.DbFilePath);
        if (!why.isEmpty())
            text += u'\n' + why;
        MsgBox(text, Icon::Critical, Buttons::Ok, app::GetLangText(2024));
        return Outcome::Failed;
    }
    st.ProgramDb = std::move(file);

    if (st.OnLine) {
        if (beforeTransfer)
            beforeTransfer();
        if (newFileOnLineHooks().showSelectItem)
            newFileOnLineHooks().showSelectItem();
        return Outcome::Created;
    }
    st.SourceVersion = *version;
    st.DbVersion = *version;
    try {
        app::MakeMmcList(app::ListSheets, st.MmcList);
    } catch (const db::DbError &) {
        // The list keeps what was built; the tree shows it.
    }
    if (app::MainWindowApi *main = app::mainWindow()) {
        main->SetTreeDisplay();
        main->SetMainMode(app::ModeFileOpen);
    }
    return Outcome::Created;
}

} // namespace dravin::files
