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
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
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

// What a run whose file changed at `moment` shows: changed before Upload,
// it is refused with the reason and nothing goes; changed later, the run
// stops with the reason and never says the file was written.  Whatever
// reached the exchange is the start of the bytes chosen, under a start
// message that announced their length.  `messagesBefore` is the number of
// messages the service had received before Upload.
inline void ExpectStoppedForChange(ChangeMoment moment, fileupload::UploadEnd end,
                                   const dialogs::ScriptedDialogs &dialogs, const sim::ProgramFileService &files,
                                   int messagesBefore, const QByteArray &chosen)
{
    const auto text = [](int id) { return app::GetLangText(int16_t(id)); };
    QStringList texts;
    for (const auto &m : dialogs.messages)
        texts << m.text;
    const std::string shown = texts.join(u'|').toStdString();
    if (moment == ChangeMoment::BeforeUpload) {
        EXPECT_EQ(end, fileupload::UploadEnd::Refused);
        EXPECT_EQ(texts, QStringList{text(32753)}) << shown;
        EXPECT_EQ(files.messages().size(), messagesBefore) << "something was sent";
        return;
    }
    EXPECT_EQ(end, fileupload::UploadEnd::Ended);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), text(32753)) << shown;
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

} // namespace dravin::test
