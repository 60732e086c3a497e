// The program-file messages byte by byte, the cutting of a file into
// blocks, and the gathering of the exchange's replies from chunks.
#include "fileupload/filechannel.h"
#include "fileupload/filemessages.h"

#include <gtest/gtest.h>

using namespace dravin::fileupload;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

QByteArray listFrame(int entries, bool last)
{
    QByteArray f = MakeFileMsgHeader(FileTypeList, 0, 0, 1, last ? kCtlLast : kCtlMore);
    f[6] = char(20 + 36 * entries);
    f.append(QByteArray(kListFrameSize - 8, char(0xFF)));
    return f;
}

TEST(FileMessages, RequestsAndHeaders)
{
    EXPECT_EQ(FileListRequest(), hex("fa12ffff0001ffef"));
    EXPECT_EQ(MakeFileMsgHeader(FileTypeUpload, 2, 0xFF, 0x0102, kCtlMore), hex("fa1302ff0102ffff"));
    // Delete of a stored name of seven characters: five spaces before it.
    const QByteArray del = MakeDeleteMessage(1, QStringLiteral("KVX.PGM"));
    ASSERT_EQ(del.size(), kDeleteMessageSize);
    EXPECT_EQ(del.left(8), hex("fa1501ff0001ffef"));
    EXPECT_EQ(del.mid(8), QByteArray("     KVX.PGM"));
}

TEST(FileMessages, StartMessageDescribesTheFile)
{
    QByteArray head(512, '\0');
    head.replace(0, 14, "Zentra 500-KVX");
    head.replace(16, 10, QByteArray(" V1.2     "));
    head.replace(32, 10, QByteArray("2025-03-01"));
    head[64] = char(0x12);
    head[65] = char(0x34);
    const ProgramFileHeader h = ReadProgramFileHeader(head);
    EXPECT_EQ(h.name, QStringLiteral("Zentra 500-KVX"));

    const QByteArray m = MakeStartMessage(0, ModeUploadOnly, h, QStringLiteral("ABC.pgm"), 1000);
    ASSERT_EQ(m.size(), kStartMessageSize);
    EXPECT_EQ(m.left(10), hex("fa13000200 00ffff1234"));
    EXPECT_EQ(m.mid(10, 14), QByteArray("       ABC.pgm"));
    EXPECT_EQ(m.mid(24, 4), hex("000003e8"));
    EXPECT_EQ(m.mid(28, 10), QByteArray("      V1.2"));
    EXPECT_EQ(m.mid(38, 10), QByteArray("2025-03-01"));

    // A name of 16 characters goes with its first 14; a short file reads as
    // padded with zero bytes.
    const QByteArray longName = MakeStartMessage(0, 2, ReadProgramFileHeader("ab"), QStringLiteral("ABCDEFGHIJKLMNOP"), 2);
    EXPECT_EQ(longName.mid(10, 14), QByteArray("ABCDEFGHIJKLMN"));
    EXPECT_EQ(longName.mid(8, 2), QByteArray(2, '\0'));
}

struct BlockCase {
    qint64 size;
    int blockSize;
    std::vector<int> lengths;
};

TEST(FileMessages, BlocksRoundUpAndEndWithTheLast)
{
    const BlockCase cases[] = {
        {2500, kLanBlockSize, {1024, 1024, 452}},
        {2500, kSerialBlockSize, {240, 240, 240, 240, 240, 240, 240, 240, 240, 240, 100}},
        {2048, kLanBlockSize, {1024, 1024}},          // an exact multiple: the second block is the last
        {480, kSerialBlockSize, {240, 240}},
        {1, kLanBlockSize, {1}},
        {0, kLanBlockSize, {}},
    };
    for (const BlockCase &c : cases) {
        const int count = BlockCount(c.size, c.blockSize);
        ASSERT_EQ(count, int(c.lengths.size())) << c.size << "/" << c.blockSize;
        qint64 offset = 0;
        for (int n = 1; n <= count; ++n) {
            const BlockSpan s = BlockAt(c.size, c.blockSize, n);
            EXPECT_EQ(s.offset, offset);
            EXPECT_EQ(s.length, c.lengths[n - 1]);
            EXPECT_EQ(s.last, n == count);
            offset += s.length;
        }
        EXPECT_EQ(offset, c.size);
    }
    const QByteArray last = MakeSerialDataBlock(3, 11, QByteArray(100, 'x'), true);
    EXPECT_EQ(last.size(), 108);
    EXPECT_EQ(last.left(8), hex("fa1303ff000bffef"));
    EXPECT_EQ(MakeSerialDataBlock(3, 1, QByteArray(300, 'x'), false).size(), 248);
}

TEST(FileMessages, BlockPauseTyped)
{
    const std::pair<const char *, int> cases[] = {{"40", 40}, {"0", 0}, {"255", 255}, {"300", 40},
                                                  {"abc", 40}, {"", 40}, {"-1", 40}, {"12.6", 13}};
    for (const auto &[text, pause] : cases)
        EXPECT_EQ(CheckNumber(QString::fromLatin1(text)), pause) << text;
}

TEST(FileMessages, BoardsOfHeaderNames)
{
    EXPECT_EQ(BoardKindOfName(QStringLiteral("Zentra 500-KVX")), std::optional<uint8_t>(0));
    EXPECT_EQ(BoardKindOfName(QStringLiteral("Zentra xxx-PRI ")), std::optional<uint8_t>(3));
    EXPECT_EQ(BoardKindOfName(QStringLiteral("Morvik PLUS")), std::nullopt);
    EXPECT_EQ(BoardKindOfName(QString()), std::nullopt);
    EXPECT_EQ(OlderFileBoardName(QStringLiteral("zvx_v2.pgm"), 1), std::optional<QString>(QStringLiteral("Zentra 500-ZVX")));
    EXPECT_EQ(OlderFileBoardName(QStringLiteral("abc.pgm"), 1), std::nullopt);
}

TEST(FileMessages, FileListReadsWhatItsFramesHold)
{
    QByteArray frame = listFrame(2, true);
    frame.replace(8, 8, hex("0010000000000400"));
    frame.replace(16, 11, QByteArray("zentra100  "));
    frame[27] = 1;
    QByteArray entry = QByteArray("KVX.PGM") + QByteArray(5, char(0xFF));
    entry += hex("00000400") + QByteArray("2025-01-01") + QByteArray(10, char(0xFF));
    frame.replace(28, 36, entry);
    frame.replace(64, 36, entry);
    FileList list = ParseFileList(frame);
    EXPECT_EQ(list.totalSize, 0x100000u);
    EXPECT_EQ(list.usedSize, 0x400u);
    EXPECT_EQ(list.modelKind, Model100);
    EXPECT_TRUE(list.restartOffered);
    ASSERT_EQ(list.files.size(), 2);
    EXPECT_EQ(list.files[0].name, QStringLiteral("KVX.PGM"));
    EXPECT_EQ(list.files[0].size, 1024u);
    EXPECT_EQ(list.files[0].date, QStringLiteral("2025-01-01"));
    EXPECT_FALSE(list.damaged);

    // A data length that claims more than the frame holds: the entries it
    // holds, and the list is damaged.  The rest of the frame is the
    // exchange's filler, which is no entry; a cut frame holds what it holds.
    struct Claim {
        const char *what;
        int dataLength;
        int bytes;
        int entries;
        bool damaged;
    };
    const Claim claims[] = {
        {"four claimed, two held", 20 + 4 * 36, kListFrameSize, 2, true},
        {"six claimed, beyond the frame", 0xFF, kListFrameSize, 2, true},
        {"two claimed, the frame cut in the second", 20 + 2 * 36, 70, 1, true},
        {"one claimed, two held", 20 + 36, kListFrameSize, 1, false},
        {"a length below the entries", 7, kListFrameSize, 0, false},
    };
    for (const Claim &c : claims) {
        frame[6] = char(c.dataLength);
        const FileList read = ParseFileList(frame.left(c.bytes));
        EXPECT_EQ(read.files.size(), c.entries) << c.what;
        EXPECT_EQ(read.damaged, c.damaged) << c.what;
        for (const StoredFile &f : read.files)
            EXPECT_EQ(f.name, QStringLiteral("KVX.PGM")) << c.what;
    }
    EXPECT_TRUE(ParseFileList(QByteArray(5, '\x01')).files.isEmpty());
}

TEST(FileMessages, GathererCompletesOnlyWholeReplies)
{
    // Two list frames in pieces of any size: complete at 344 bytes.
    const QByteArray two = listFrame(4, false) + listFrame(1, true);
    for (int piece : {1, 7, 100, 171, 172, 344}) {
        ReplyGatherer g(true);
        std::deque<Reply> out;
        for (int at = 0; at < two.size(); at += piece) {
            g.feed(two.mid(at, piece), out);
            if (at + piece < two.size()) {
                EXPECT_TRUE(out.empty()) << piece;
            }
        }
        ASSERT_EQ(out.size(), 1u) << piece;
        EXPECT_EQ(out.front().kind, ReplyKind::List);
        EXPECT_EQ(out.front().bytes.size(), 344);
    }

    struct Case {
        const char *what;
        bool listMode;
        QByteArray bytes;
        std::vector<std::pair<ReplyKind, int>> replies;
        ReplyGatherer::Event event;
    };
    const QByteArray progress = MakeFileMsgHeader(FileTypeProgress, 0, 0, 1, 0x10) + hex("00000100");
    const Case cases[] = {
        {"one frame not marked last", true, listFrame(4, false), {}, ReplyGatherer::Event::Incomplete},
        {"type 0 outside list mode", false, hex("fa00000000 01ffe1"), {{ReplyKind::Short, 8}},
         ReplyGatherer::Event::Complete},
        {"type 0 in list mode", true, hex("fa000000000 1ffe1"), {}, ReplyGatherer::Event::UnknownType},
        {"two progress entries", false, progress + progress, {{ReplyKind::Progress, 24}}, ReplyGatherer::Event::Complete},
        {"one and a half entries", false, progress + progress.left(6), {{ReplyKind::Progress, 12}},
         ReplyGatherer::Event::Complete},
        {"a short reply and a report behind it", false, hex("fa13000000 01ffe1") + progress,
         {{ReplyKind::Short, 8}, {ReplyKind::Progress, 12}}, ReplyGatherer::Event::Complete},
        {"an unknown type", false, hex("fa33000000 01ffe1"), {}, ReplyGatherer::Event::UnknownType},
        {"an unknown reply and a short one behind it", false, hex("fa33000000 01ffe1 fa15000000 01ffe1"),
         {{ReplyKind::Short, 8}}, ReplyGatherer::Event::Complete},
    };
    for (const Case &c : cases) {
        ReplyGatherer g(c.listMode);
        std::deque<Reply> out;
        EXPECT_EQ(g.feed(c.bytes, out), c.event) << c.what;
        ASSERT_EQ(out.size(), c.replies.size()) << c.what;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].kind, c.replies[i].first) << c.what;
            EXPECT_EQ(out[i].bytes.size(), c.replies[i].second) << c.what;
        }
    }

    // Frames that never end the list are dropped once they pass the bound.
    ReplyGatherer g(true);
    std::deque<Reply> out;
    ReplyGatherer::Event e = ReplyGatherer::Event::Incomplete;
    for (int i = 0; i <= kMaxListFrames && e != ReplyGatherer::Event::Overflow; ++i)
        e = g.feed(listFrame(4, false), out);
    EXPECT_EQ(e, ReplyGatherer::Event::Overflow);
    EXPECT_EQ(g.pendingBytes(), 0);
}

TEST(FileMessages, WriteProgressEntries)
{
    const QByteArray a = MakeFileMsgHeader(FileTypeProgress, 0, 0, 1, 0x10) + hex("000003e8");
    const QByteArray b = MakeFileMsgHeader(FileTypeProgress, 0, 0, 1, kWriteFinished) + hex("000007d0");
    const auto entries = ParseWriteProgress(a + b + QByteArray(5, 'x'));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].status, 0x10);
    EXPECT_EQ(entries[0].written, 1000u);
    EXPECT_EQ(entries[1].status, kWriteFinished);
    EXPECT_EQ(entries[1].written, 2000u);
}

} // namespace
