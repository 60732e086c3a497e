#include "files/sitefiles.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/sitetemplate.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "files/writetarget.h"
#include "platform/db/safety.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace dravin::files {

namespace {

// Block size of the template copy.
constexpr qint64 kCopyBlock = 0x100000;
// "The new file could not be created.  The open file and any file of that
// name are unchanged."
constexpr int16_t kTextCopyFailed = 9338;
// "This is the file that is open. ..." when Save As names the open file.
constexpr int16_t kTextSaveAsOpenFile = 32297;

FileWindowHooks &hooksInForce()
{
    static FileWindowHooks hooks;
    return hooks;
}

QWidget *dialogParent(QWidget *parent)
{
    if (parent)
        return parent;
    if (app::MainWindowApi *main = app::mainWindow())
        return main->window();
    return nullptr;
}

// Save As: a copy of the open file at `path`, and the tool goes on in the
// copy.  On failure the user is told and the open file stays in use.
void SaveOpenFileAs(const QString &path, QWidget *parent)
{
    using namespace dialogs;
    app::State &st = app::state();
    // Nothing is closed or asked before the copy is whole: a copy that
    // fails leaves the open file and its sheets, their edits included, as
    // they were.
    std::unique_ptr<db::Database> copy;
    QString why = app::GetLangText(kTextCopyFailed);
    QString cause;
    if (!CopyOpenFileTo(*st.ProgramDb, path, &cause)) {
        // Why, where the user can do something about it, as a failed save
        // says.
        if (!cause.isEmpty())
            why += u'\n' + cause;
    } else {
        try {
            copy = OpenSiteFile(path);
        } catch (const db::DbError &e) {
            why = app::DbErrorText(e);
        }
    }
    if (!copy) {
        MsgBox(why, Icon::Critical, Buttons::Ok, app::GetLangText(2024), std::nullopt, parent);
        return;
    }
    const QString previous = st.ProgramDb->path();
    st.ProgramDb = std::move(copy);
    st.DbFilePath = path;
    // The sheets' unsaved edits go into the copy, not into the file they
    // were read from: that one may be the file that could not be written.
    if (app::MainWindowApi *main = app::mainWindow())
        main->GoOnInCopy(previous);
}

} // namespace

bool SamePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

FileWindowHooks &fileWindowHooks() { return hooksInForce(); }

ScopedFileWindowHooks::ScopedFileWindowHooks(FileWindowHooks hooks) : previous_(hooksInForce())
{
    hooksInForce() = std::move(hooks);
}

ScopedFileWindowHooks::~ScopedFileWindowHooks() { hooksInForce() = std::move(previous_); }

QString TemplatePath() { return app::SiteTemplatePath(); }

QString UserFileFolder()
{
    const QString folder = QDir(system::programFolder()).filePath(QStringLiteral("DB_USER"));
    QDir().mkpath(folder);   // the dialogs start there; a fresh install has none yet
    return folder;
}

QString DbFilePathFor(const QString &chosen)
{
    if (QFileInfo(chosen).fileName().contains(u'.'))
        return chosen;
    return chosen + QStringLiteral(".qzd");
}

void MakeScratchConnection(db::Database &db)
{
    db.scalar(QStringLiteral("PRAGMA synchronous = OFF"));
    db.scalar(QStringLiteral("PRAGMA journal_mode = MEMORY"));
}

bool SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

namespace {

// Copies the whole of `in` into `out` in blocks; false on a short read or
// write.
bool copyWhole(QFile &in, QIODevice &out)
{
    const qint64 length = in.size();
    for (qint64 done = 0; done < length;) {
        const QByteArray block = in.read(qMin(kCopyBlock, length - done));
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
        done += block.size();
    }
    return true;
}

// How a copy of the template is written: straight to its name (a scratch
// file), or beside its name and renamed onto it, so that a link standing
// under the name is replaced and never written through.  A staged copy is
// renamed again by the caller, who writes the folder out after that rename
// (PlaceSiteFile); a replacing copy takes its final name, and the folder is
// written out after the rename onto it.
enum class CopyWriter { Scratch, Staged, Replacing };

std::unique_ptr<db::Database> copyTemplate(const QString &path, CopyWriter writer, QString *why,
                                           const QString &placedAt = {})
{
    const auto failed = [why](const QString &reason) -> std::unique_ptr<db::Database> {
        if (why)
            *why = reason;
        return nullptr;
    };
    const QString source = TemplatePath();
    // The template is never written, not even by a copy onto itself.
    if (SamePath(source, path))
        return nullptr;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QDir::toNativeSeparators(source) + QStringLiteral(": ") + in.errorString());
    if (writer == CopyWriter::Scratch) {
        QFile out(path);
        // Made with the mode of the file it will replace from its first
        // byte (and the user's right to write it), through the descriptor
        // that is written.
        struct stat placed {};
        if (!placedAt.isEmpty() && ::lstat(QFile::encodeName(placedAt).constData(), &placed) == 0
            && S_ISREG(placed.st_mode)) {
            const mode_t mode = (placed.st_mode & 0777) | S_IWUSR;
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, mode);
            if (fd < 0 || ::fchmod(fd, mode) != 0) {
                const QString reason = system::SystemErrorText(errno);
                if (fd >= 0)
                    ::close(fd);
                return failed(reason);
            }
            if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                return failed(out.errorString());
            }
        } else if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return failed(out.errorString());
        }
        system::PartMade(path);
        if (!copyWhole(in, out) || !out.flush())
            return failed(out.error() != QFileDevice::NoError ? out.errorString() : in.errorString());
    } else {
        system::ReplacingFile out(path);
        if (!placedAt.isEmpty())
            out.takeModeOf(placedAt, S_IWUSR);
        if (!out.open(QIODevice::WriteOnly))
            return failed(out.errorString());
        if (!copyWhole(in, out)) {
            const QString reason = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
            out.cancelWriting();
            return failed(reason);
        }
        if (!out.commit(writer == CopyWriter::Staged ? system::ReplacingFile::FolderSync::ByCaller
                                                     : system::ReplacingFile::FolderSync::AfterRename))
            return failed(out.errorString());
    }
    try {
        auto db = db::Database::open(path);
        if (writer == CopyWriter::Scratch)
            MakeScratchConnection(*db);
        return db;
    } catch (const db::DbError &e) {
        return failed(app::DbErrorText(e));
    }
}

} // namespace

std::unique_ptr<db::Database> CopyTemplate(const QString &path, bool scratch, QString *why, const QString &placedAt)
{
    return copyTemplate(path, scratch ? CopyWriter::Scratch : CopyWriter::Staged, why, placedAt);
}

bool CloseSheetsOfOpenFile()
{
    app::MainWindowApi *main = app::mainWindow();
    return !main || main->CloseAllChildAsking();
}

bool CreateDbFromTemplate(const QString &path)
{
    // The work database's name is the tool's own: what stands there, a link
    // included, gives way to the new copy.
    auto copy = copyTemplate(path, CopyWriter::Replacing, nullptr);
    if (!copy)
        return false;
    app::state().ProgramDb = std::move(copy);
    return true;
}

bool FileIsOwnSystem(const QString &path, QString *why)
{
    const auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    try {
        // Read-only: nothing is written into a file before its pass code is
        // accepted, except the roll-back of what a crash left half written.
        // The integrity check stands in for a repair.
        SiteFileProblem problem = SiteFileProblem::None;
        QString detail;
        auto file = OpenSiteFileForCheck(path, &problem, db::kStatementTimeLimitMs, &detail);
        if (!file)
            return refuse(SiteFileProblemText(problem, detail));
        if (!SystemKindPasses(FileSystemKindValue(*file)))
            return refuse(app::GetLangText(9337));
        ReadFileFacts(*file);   // refuses a pass code the tool does not write
        return true;
    } catch (const db::DbError &e) {
        return refuse(SiteFileErrorText(e));
    }
}

bool CheckSystemId(QString *why)
{
    app::State &st = app::state();
    if (st.OnLine) {
        if (!st.ProgramDb)
            return false;
        try {
            st.SqlText = QStringLiteral("SELECT * FROM 20000");
            auto rs = st.ProgramDb->openRecordset(st.SqlText);
            if (rs->recordCount() == 0)
                return false;
            rs->moveFirst();
            return SystemKindPasses(rs->value(0));
        } catch (const db::DbError &) {
            return false;
        }
    }
    return FileIsOwnSystem(st.DbFilePath, why);
}

void SelectDbFile(int16_t index, QWidget *parent)
{
    using namespace dialogs;
    app::State &st = app::state();
    parent = dialogParent(parent);

    FileRequest request;
    request.save = index != FileItemOpen;
    request.title = app::GetLangText(static_cast<int16_t>(2139 + index));
    request.folder = UserFileFolder();
    request.filter = app::GetLangText(2143) + QStringLiteral("(*.QZD *.qzd);;") + app::GetLangText(2141)
                     + QStringLiteral(" (*)");
    // New and Save As ask their own question before a file is replaced.
    request.confirmOverwrite = false;
    // Open may name a file that does not exist yet: the user is then offered
    // to create it.
    request.mustExist = false;
    const std::optional<QString> chosen = service().file(request, parent);
    app::EnableMainWindow(true);
    if (!chosen || chosen->isEmpty()) {
        st.TransferMode = 0;
        return;
    }

    const QString path = DbFilePathFor(*chosen);
    if (index == FileItemOpen) {
        // A name that leads to a folder, a pipe or a device is not opened.
        if (!app::FileNameUsable(path, true, parent)) {
            st.TransferMode = 0;
            return;
        }
        // Nor is a name kept for a file beside a site file, or a file
        // beside which such a name holds a file that is not the tool's nor
        // the engine's: the tool would take that file for its own and
        // remove or overwrite it.
        if (const QString refusal = CompanionRefusal(path); !refusal.isEmpty()) {
            MsgBox(refusal, Icon::Critical, Buttons::Ok, QString(), std::nullopt, parent);
            st.TransferMode = 0;
            return;
        }
    }
    const QString previousPath = st.DbFilePath;
    st.DbFilePath = path;

    if (index == FileItemOpen) {
        const bool exists = QFileInfo(st.DbFilePath).isFile();
        QString holder;
        if (exists && SiteFileInUse(st.DbFilePath, &holder)) {
            // Another tool has the file open: it is not opened.
            ShowSiteFileInUse(holder, parent);
        } else if (exists) {
            QString why;
            if (CheckSystemId(&why))
                fileWindowHooks().showPassCodeWindow(parent);
            else
                MsgBox(why.isEmpty() ? app::GetLangText(9337) : why, Icon::Critical, Buttons::Ok, QString(),
                       std::nullopt, parent);
        } else {
            const QString text = app::GetLangText(2130) + QLatin1Char('\n') + app::GetLangText(2131);
            if (MsgBox(text, Icon::Question, Buttons::YesNo, app::GetLangText(2132), std::nullopt, parent)
                != Answer::Yes) {
            } else if (const QString refusal = WriteTargetRefusal(st.DbFilePath, WriteTargetKind::SiteFile);
                       !refusal.isEmpty()) {
                // Where the file cannot be made, the user hears why before
                // the new-file window asks for a pass code.
                MsgBox(refusal, Icon::Critical, Buttons::Ok, QString(), std::nullopt, parent);
            } else {
                fileWindowHooks().showNewFileWindow(parent);
            }
        }
    } else if (index == FileItemSaveAs && !st.ProgramDb) {
        // With no file open there is nothing to save.
    } else if (index == FileItemSaveAs && SamePath(st.ProgramDb->path(), st.DbFilePath)) {
        // The open file holds every saved sheet already; a copy needs
        // another name.
        MsgBox(app::GetLangText(kTextSaveAsOpenFile), Icon::Information, Buttons::Ok, app::GetLangText(2024),
               std::nullopt, parent);
    } else if (ConfirmWriteTarget(st.DbFilePath, WriteTargetKind::SiteFile, parent)) {
        // The one check of every file the user names for writing: the
        // name's form, the open file and its companions under any name,
        // a folder this user may not write (said before the new-file
        // window asks for a pass code), another tool's file, and the
        // question before a file is replaced.
        if (index == FileItemSaveAs)
            SaveOpenFileAs(st.DbFilePath, parent);
        else
            fileWindowHooks().showNewFileWindow(parent);
    }

    // A file that was neither opened nor created leaves the open file's path
    // as it was (off line; on line the transfer windows decide).
    if (!st.OnLine && !(st.ProgramDb && SamePath(st.ProgramDb->path(), st.DbFilePath)))
        st.DbFilePath = previousPath;
}

} // namespace dravin::files
