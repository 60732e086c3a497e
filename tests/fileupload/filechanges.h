// A chosen program file that changes on disk after it was opened, for the
// upload tests on either link: the kinds of change, the moments at which
// they happen, and what a run that met one must show.
#pragma once

#include "core/language.h"
#include "exchange-sim/programfileservice.h"
#include "fileupload/filemessages.h"
#include "fileupload/uploadsession.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <fcntl.h>
#include <cerrno>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace dravin::test {

enum class FileChange {
    OtherBytes,   // rewritten: the same length, other bytes after the header
    RenamedOver,  // another file of the same length renamed over it
    LastBytes,    // its last 1,000 bytes rewritten in place
    Grown,        // 3,000 bytes appended
    OtherModel,   // rewritten: the same length, another model's header name
};
inline constexpr std::pair<FileChange, const char *> kFileChanges[] = {
    {FileChange::OtherBytes, "other bytes of the same length"},
    {FileChange::RenamedOver, "another file renamed over it"},
    {FileChange::LastBytes, "the last 1,000 bytes rewritten in place"},
    {FileChange::Grown, "grown"},
    {FileChange::OtherModel, "another model's file of the same length"},
};

// Controls: what touches the file on disk but leaves it holding the bytes
// chosen.  The upload goes and is called written.
enum class NoChange {
    Touched,         // its modification time set anew
    SameRewritten,   // rewritten in place with the same bytes
    IdenticalCopy,   // an identical copy renamed over it
    LinkToCopy,      // a symbolic link to an identical copy put in its place
};
inline constexpr std::pair<NoChange, const char *> kNoChanges[] = {
    {NoChange::Touched, "its time touched"},
    {NoChange::SameRewritten, "the same bytes rewritten"},
    {NoChange::IdenticalCopy, "an identical copy put in place"},
    {NoChange::LinkToCopy, "a link to an identical copy put in place"},
};

enum class ChangeMoment { BeforeUpload, StartReplyAwaited, MidTransfer };
inline constexpr std::pair<ChangeMoment, const char *> kChangeMoments[] = {
    {ChangeMoment::BeforeUpload, "before Upload"},
    {ChangeMoment::StartReplyAwaited, "while the start reply is awaited"},
    {ChangeMoment::MidTransfer, "during the transfer"},
};

// Changes the program file at `path` (longer than its 512-byte header and
// than 1,000 bytes) as `change` says.
inline void ChangeProgramFile(const QString &path, FileChange change)
{
    const QByteArray bytes = FileBytes(path);
    ASSERT_GT(bytes.size(), qMax(fileupload::kProgramHeaderSize, 1000));
    const auto inverted = [](QByteArray b, qsizetype from) {
        for (qsizetype i = from; i < b.size(); ++i)
            b[i] = char(~b[i]);
        return b;
    };
    const auto put = [](const QString &to, const QByteArray &b, QIODevice::OpenMode mode, qint64 at = 0) {
        QFile f(to);
        ASSERT_TRUE(f.open(mode)) << to.toStdString();
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(b), b.size());
    };
    switch (change) {
    case FileChange::OtherBytes:
        put(path, inverted(bytes, fileupload::kProgramHeaderSize), QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    case FileChange::RenamedOver: {
        const QString other = path + QStringLiteral(".new");
        put(other, inverted(bytes, fileupload::kProgramHeaderSize), QIODevice::WriteOnly | QIODevice::Truncate);
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    case FileChange::LastBytes:
        put(path, inverted(bytes.right(1000), 0), QIODevice::ReadWrite, bytes.size() - 1000);
        break;
    case FileChange::Grown:
        put(path, QByteArray(3000, 'g'), QIODevice::Append);
        break;
    case FileChange::OtherModel: {
        QByteArray other = bytes;
        other.replace(0, 14, QByteArray("Zentra 100-KVX"));
        ASSERT_NE(other, bytes);
        put(path, other, QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    }
    }
}

// Touches the program file at `path` as `control` says, leaving its bytes.
inline void TouchProgramFile(const QString &path, NoChange control)
{
    const QByteArray bytes = FileBytes(path);
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray raw = QFile::encodeName(path);
    const QString copy = path + QStringLiteral(".copy");
    const auto put = [](const QString &to, const QByteArray &b) {
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << to.toStdString();
        ASSERT_EQ(f.write(b), b.size());
    };
    switch (control) {
    case NoChange::Touched: {
        const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        ASSERT_EQ(::utimensat(AT_FDCWD, raw.constData(), times, 0), 0);
        break;
    }
    case NoChange::SameRewritten:
        put(path, bytes);
        break;
    case NoChange::IdenticalCopy:
        put(copy, bytes);
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), raw.constData()), 0);
        break;
    case NoChange::LinkToCopy: {
        put(copy, bytes);
        const QByteArray link = QFile::encodeName(path + QStringLiteral(".link"));
        ::unlink(link.constData());
        ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(copy).fileName()).constData(), link.constData()), 0);
        ASSERT_EQ(std::rename(link.constData(), raw.constData()), 0);
        break;
    }
    }
}

// Makes the file at `path` unreadable (mode 000) while it lives, and the
// calling thread, root included, bound by the mode: it gives up the
// capabilities that read past a file's mode and takes them back at the end.
// `works` is false where the file can be read all the same.
class UnreadableFile {
public:
    explicit UnreadableFile(QString path) : path_(std::move(path))
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        capsRead_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        if (capsRead_) {
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &header_, lowered);
        }
        const QByteArray raw = QFile::encodeName(path_);
        ::chmod(raw.constData(), 0);
        const int fd = ::open(raw.constData(), O_RDONLY);
        works = fd < 0;
        if (fd >= 0)
            ::close(fd);
    }
    ~UnreadableFile()
    {
        ::chmod(QFile::encodeName(path_).constData(), 0644);
        if (capsRead_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;
    bool works = false;

private:
    QString path_;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool capsRead_ = false;
};

// Makes the folder `path` one that may not be searched while it lives, the
// calling thread bound by its mode as for UnreadableFile; then searchable
// again.  `works` is false where it can be searched all the same.
class UnsearchableFolder {
public:
    explicit UnsearchableFolder(const QString &path) : path_(path), lock_(std::in_place, path)
    {
        struct stat st {};
        works = lock_->works && ::stat(QFile::encodeName(path + QStringLiteral("/x")).constData(), &st) != 0
                && errno == EACCES;
    }
    ~UnsearchableFolder()
    {
        lock_.reset();
        ::chmod(QFile::encodeName(path_).constData(), 0755);
    }
    UnsearchableFolder(const UnsearchableFolder &) = delete;
    UnsearchableFolder &operator=(const UnsearchableFolder &) = delete;
    bool works = false;

private:
    QString path_;
    std::optional<UnreadableFile> lock_;
};

// What may stand at the program file's path that is no plain file on disk,
// each with the text that refuses it.
enum class NotAFile {
    Fifo,              // a FIFO
    LinkToFifo,        // a symbolic link to a FIFO
    LinkToDevice,      // a symbolic link to /dev/zero
    Folder,            // a folder
    LinkToFolder,      // a symbolic link to a folder
    LinkToSystemFile,  // a symbolic link to a file of /sys (or /proc)
    NoSearch,          // its folder may not be searched
};
struct NotAFileCase {
    NotAFile kind;
    const char *what;
    int text;
};
inline constexpr NotAFileCase kNotAFiles[] = {
    {NotAFile::Fifo, "a FIFO", 32756},
    {NotAFile::LinkToFifo, "a link to a FIFO", 32756},
    {NotAFile::LinkToDevice, "a link to a character device", 32757},
    {NotAFile::Folder, "a folder", 32751},
    {NotAFile::LinkToFolder, "a link to a folder", 32751},
    {NotAFile::LinkToSystemFile, "a link to a file of /sys", 32759},
    {NotAFile::NoSearch, "a file in a folder that may not be searched", 32766},
};

// A file the kernel makes up as it is read: one of /sys, else of /proc.
inline QString SystemFilePath()
{
    for (const char *p : {"/sys/kernel/notes", "/sys/kernel/mm/transparent_hugepage/enabled", "/proc/version"})
        if (QFileInfo::exists(QLatin1String(p)))
            return QLatin1String(p);
    return {};
}

// Puts `kind` in place of what stands at `path` (renamed over it where it
// can be, as another program would); NoSearch takes the search permission
// of the path's folder away while `noSearch` lives.  False, with a failure
// added, where this machine cannot make it.
inline bool PutNotAFile(const QString &path, NotAFile kind, std::optional<UnsearchableFolder> &noSearch)
{
    const QByteArray raw = QFile::encodeName(path);
    const QByteArray aside = QFile::encodeName(path + QStringLiteral(".aside"));
    const QByteArray fifo = QFile::encodeName(path + QStringLiteral(".fifo"));
    const QByteArray folder = QFile::encodeName(path + QStringLiteral(".dir"));
    const auto linkOver = [&](const QByteArray &to) {
        ::unlink(aside.constData());
        return ::symlink(to.constData(), aside.constData()) == 0 && ::rename(aside.constData(), raw.constData()) == 0;
    };
    bool made = false;
    switch (kind) {
    case NotAFile::Fifo:
        ::unlink(fifo.constData());
        made = ::mkfifo(fifo.constData(), 0644) == 0 && ::rename(fifo.constData(), raw.constData()) == 0;
        break;
    case NotAFile::LinkToFifo:
        ::unlink(fifo.constData());
        made = ::mkfifo(fifo.constData(), 0644) == 0 && linkOver(fifo);
        break;
    case NotAFile::LinkToDevice:
        made = linkOver("/dev/zero");
        break;
    case NotAFile::Folder:
        made = ::unlink(raw.constData()) == 0 && ::mkdir(raw.constData(), 0755) == 0;
        break;
    case NotAFile::LinkToFolder:
        ::mkdir(folder.constData(), 0755);
        made = linkOver(folder);
        break;
    case NotAFile::LinkToSystemFile:
        made = !SystemFilePath().isEmpty() && linkOver(QFile::encodeName(SystemFilePath()));
        break;
    case NotAFile::NoSearch:
        noSearch.emplace(QFileInfo(path).absolutePath());
        made = noSearch->works;
        break;
    }
    if (!made)
        ADD_FAILURE() << "could not put it in place of " << path.toStdString();
    return made;
}

// Makes `change` happen at `moment`: at once, or when the exchange's
// service has the start message, or `midBytes` of the file's data.
inline void ArrangeChange(sim::ProgramFileService &files, const QString &path, FileChange change, ChangeMoment moment,
                          quint32 midBytes)
{
    switch (moment) {
    case ChangeMoment::BeforeUpload:
        ChangeProgramFile(path, change);
        break;
    case ChangeMoment::StartReplyAwaited:
        files.whenUploadReaches(0, [path, change] { ChangeProgramFile(path, change); });
        break;
    case ChangeMoment::MidTransfer:
        files.whenUploadReaches(midBytes, [path, change] { ChangeProgramFile(path, change); });
        break;
    }
}

// What a run whose file changed (or became unreadable: `reason` names the
// text that says which) at `moment` shows: changed before Upload,
// it is refused with the reason and nothing goes; changed later, the run
// stops with the reason and never says the file was written.  Whatever
// reached the exchange is the start of the bytes chosen, under a start
// message that announced their length.  `messagesBefore` is the number of
// messages the service had received before Upload.
inline void ExpectStoppedForChange(ChangeMoment moment, fileupload::UploadEnd end,
                                   const dialogs::ScriptedDialogs &dialogs, const sim::ProgramFileService &files,
                                   int messagesBefore, const QByteArray &chosen, int reason = 32753)
{
    const auto text = [](int id) { return app::GetLangText(int16_t(id)); };
    QStringList texts;
    for (const auto &m : dialogs.messages)
        texts << m.text;
    const std::string shown = texts.join(u'|').toStdString();
    if (moment == ChangeMoment::BeforeUpload) {
        EXPECT_EQ(end, fileupload::UploadEnd::Refused);
        EXPECT_EQ(texts, QStringList{text(reason)}) << shown;
        EXPECT_EQ(files.messages().size(), messagesBefore) << "something was sent";
        return;
    }
    EXPECT_EQ(end, fileupload::UploadEnd::Ended);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), text(reason)) << shown;
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.first().title, text(2156));
    EXPECT_FALSE(texts.contains(text(2159))) << shown;
    EXPECT_FALSE(texts.contains(text(2155))) << shown;
    QByteArray start;
    for (const QByteArray &m : files.messages().mid(messagesBefore))
        if (m.size() == fileupload::kStartMessageSize && uint8_t(m[1]) == fileupload::FileTypeUpload && m[4] == 0
            && m[5] == 0)
            start = m;
    ASSERT_FALSE(start.isEmpty()) << "no start message went";
    EXPECT_EQ(start.mid(24, 4).toHex().toUInt(nullptr, 16), uint(chosen.size()));
    const QByteArray received = files.uploadReceived();
    if (moment == ChangeMoment::StartReplyAwaited)
        EXPECT_TRUE(received.isEmpty()) << received.size() << " bytes of data went";
    else
        EXPECT_FALSE(received.isEmpty());
    EXPECT_TRUE(chosen.startsWith(received)) << "other bytes than those chosen went";
}

// Runs `action` at `moment`: at once, or when the exchange's service has
// the start message, or `midBytes` of the file's data.
inline void ArrangeAt(sim::ProgramFileService &files, ChangeMoment moment, quint32 midBytes,
                      std::function<void()> action)
{
    if (moment == ChangeMoment::BeforeUpload)
        action();
    else
        files.whenUploadReaches(moment == ChangeMoment::StartReplyAwaited ? 0 : midBytes, std::move(action));
}

// What a run whose file was touched but not changed shows: the whole file
// as chosen went, and it was called written.
inline void ExpectUploadedDespiteTouch(fileupload::UploadEnd end, const dialogs::ScriptedDialogs &dialogs,
                                       const sim::ProgramFileService &files, const QByteArray &chosen)
{
    QStringList texts;
    for (const auto &m : dialogs.messages)
        texts << m.text;
    const std::string shown = texts.join(u'|').toStdString();
    EXPECT_EQ(end, fileupload::UploadEnd::Ended) << shown;
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), app::GetLangText(2159)) << shown;
    EXPECT_EQ(files.lastUpload(), chosen);
}

} // namespace dravin::test
