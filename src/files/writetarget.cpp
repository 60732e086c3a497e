#include "files/writetarget.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/state.h"
#include "files/siteguard.h"
#include "platform/db/safety.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dravin::files {

namespace {

// "This is the site file that is open, or a file kept beside it ..."
constexpr int16_t kTextOpenFile = 32330;
// "It is a link: the link is replaced; the file it leads to is not changed:"
constexpr int16_t kTextLinkReplaced = 32331;
// "The file replaced is a site file: all it holds is lost."
constexpr int16_t kTextIsSiteFile = 32332;
// "The file cannot be written where it is: ... you may not change it."
constexpr int16_t kTextNotWritable = 32277;
// "This name is too long for a site file: the files ... beside it ..."
constexpr int16_t kTextNoRoomBeside = 32380;
// The longest name the tool and the engine give a file beside a site file
// is the site file's own with this many bytes more ("-journal").
constexpr qsizetype kLongestCompanionEnding = 8;
constexpr int16_t kTextFileExists = 2110;
constexpr int16_t kTextFileExistsTitle = 2111;

// A file itself, whatever name leads to it.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId &) const = default;
};

std::optional<FileId> idOf(const QString &path, bool followLink)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

QString shown(const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// The open site file and the files kept beside it, under the name it was
// opened by and under the name of the file that name leads to.
QStringList openFileAndCompanions()
{
    const app::State &st = app::state();
    if (!st.ProgramDb)
        return {};
    QStringList out;
    QStringList names{st.ProgramDb->path()};
    if (const QString resolved = QFileInfo(names.first()).canonicalFilePath();
        !resolved.isEmpty() && resolved != names.first())
        names << resolved;
    for (const QString &open : std::as_const(names))
        out << open << LockPathOf(open) << db::JournalPathOf(open) << db::WalPathOf(open) << db::ShmPathOf(open);
    return out;
}

// Whether `path` is the open site file or a file kept beside it: the file
// the name leads to, or the name itself (a hard link is the file itself),
// or, where nothing is yet, the same name in the same folder.
bool isOpenFileOrCompanion(const QString &path)
{
    const std::optional<FileId> target = idOf(path, true);
    const std::optional<FileId> self = idOf(path, false);
    const QFileInfo name(path);
    const std::optional<FileId> folder = idOf(name.absolutePath(), true);
    for (const QString &kept : openFileAndCompanions()) {
        if (const std::optional<FileId> keptId = idOf(kept, true);
            keptId && ((target && *target == *keptId) || (self && *self == *keptId)))
            return true;
        const QFileInfo keptName(kept);
        if (folder && keptName.fileName() == name.fileName() && idOf(keptName.absolutePath(), true) == folder)
            return true;
    }
    return false;
}

bool isPlainFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the plain file at `path` is a database of the engine, as site
// files are: its first bytes say so.  Only read, never opened as a
// database, so that nothing beside it is touched.
bool isDatabase(const QString &path)
{
    if (!isPlainFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Whether this user may make and rename files in the folder of `path`;
// asked as the user the tool runs as now (its effective ids).
bool folderWritable(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether a site file named `path` leaves room in its folder for the names
// kept beside it: the engine cannot write a file whose journal it cannot
// make, nor the tool lock it.
bool roomForCompanions(const QString &path)
{
    const QFileInfo name(path);
    const long most = ::pathconf(QFile::encodeName(name.absolutePath()).constData(), _PC_NAME_MAX);
    return most <= 0 || QFile::encodeName(name.fileName()).size() + kLongestCompanionEnding <= most;
}

} // namespace

QString WriteTargetRefusal(const QString &path, WriteTargetKind kind, const QString &lead)
{
    const auto withLead = [&lead](const QString &text) { return lead.isEmpty() ? text : lead + u'\n' + text; };
    if (const system::FileNameProblem problem = system::CheckFileName(path, true);
        problem != system::FileNameProblem::None)
        return withLead(path + u'\n' + app::FileNameProblemText(problem));
    // The open file is neither replaced nor written: the tool would go on
    // in a file that is gone, and the site with it once it closes.
    if (isOpenFileOrCompanion(path))
        return app::GetLangText(kTextOpenFile) + u'\n' + shown(path);
    // A name kept for a file beside a site file that lies there; for a site
    // file, also a file beside the name under its companions' names that is
    // none of the tool's nor the engine's.
    QString file;
    if (const SiteFileProblem problem = CompanionProblem(path, &file);
        problem == SiteFileProblem::CompanionName || (kind == WriteTargetKind::SiteFile && problem != SiteFileProblem::None))
        return SiteFileProblemText(problem, file);
    // A site file another tool has open is not replaced under it, whatever
    // is written there: its user would go on in a file that is gone.  (A
    // link is replaced, not what it leads to.)
    if (QString holder; isPlainFile(path) && QFileInfo::exists(LockPathOf(QFileInfo(path).canonicalFilePath()))
                        && SiteFileInUse(path, &holder))
        return SiteFileInUseText(holder) + u'\n' + shown(path);
    if (kind == WriteTargetKind::SiteFile && !roomForCompanions(path))
        return withLead(app::GetLangText(kTextNoRoomBeside) + u'\n' + shown(path));
    // The new file is made beside the name and renamed onto it: both need
    // a folder this user may write.
    if (!folderWritable(path))
        return withLead(app::GetLangText(kTextNotWritable) + u'\n' + shown(path));
    return {};
}

QString ReplacedFileNotes(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
        return app::GetLangText(kTextLinkReplaced) + u'\n' + QDir::toNativeSeparators(QFileInfo(path).symLinkTarget());
    if (isDatabase(path))
        return app::GetLangText(kTextIsSiteFile);
    return {};
}

QString ReplaceQuestion(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    QString text = app::GetLangText(kTextFileExists) + u'\n' + shown(path);
    if (const QString notes = ReplacedFileNotes(path); !notes.isEmpty())
        text += u'\n' + notes;
    return text;
}

bool ConfirmWriteTarget(const QString &path, WriteTargetKind kind, QWidget *parent, const QString &title,
                        const QString &lead)
{
    using namespace dialogs;
    if (const QString refusal = WriteTargetRefusal(path, kind, lead); !refusal.isEmpty()) {
        MsgBox(refusal, Icon::Critical, Buttons::Ok, title, std::nullopt, parent);
        return false;
    }
    const QString question = ReplaceQuestion(path);
    return question.isEmpty()
           || MsgBox(question, Icon::Question, Buttons::YesNo, app::GetLangText(kTextFileExistsTitle), Answer::No,
                     parent)
                  == Answer::Yes;
}

void InstallWriteTargetCheck()
{
    dialogs::setWriteTargetCheck([](const QString &path, QWidget *parent, const QString &title) {
        return ConfirmWriteTarget(path, WriteTargetKind::Document, parent, title);
    });
}

} // namespace dravin::files
