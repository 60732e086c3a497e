// Upload of one program table: the framing (segments, pieces, sequence and
// end marking of both protocol variants), and uploads against the exchange
// simulator: a saved sheet of program 724, the clock's one record, a value
// that cannot be sent (a text its language's code page cannot carry among
// them, by an upload and by a save on line), and a table whose upload fails
// on the way.
#include "sheetonline.h"
#include "programs/golden.h"

#include "link/upload.h"
#include "platform/codepage/codepage.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"

using namespace dravin;
using namespace dravin::test;

namespace {

// --- framing -----------------------------------------------------------------

struct FrameShape {
    int byte1, byte2, sequence, length, control;
    bool operator==(const FrameShape &o) const
    {
        return byte1 == o.byte1 && byte2 == o.byte2 && sequence == o.sequence && length == o.length
               && control == o.control;
    }
};
void PrintTo(const FrameShape &f, std::ostream *os)
{
    *os << "{" << f.byte1 << "," << std::hex << f.byte2 << std::dec << "," << f.sequence << "," << f.length << ","
        << std::hex << f.control << std::dec << "}";
}

struct FramingCase {
    const char *name;
    int16_t msgId;
    int recordSize;
    int bytes;
    bool oldProtocol;
    int expected;   // frames the progress bar counts on
    std::vector<FrameShape> frames;
};
void PrintTo(const FramingCase &c, std::ostream *os) { *os << c.name; }

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, CutsTheTableAsTheExchangeReadsIt)
{
    const FramingCase c = GetParam();
    QByteArray data(c.bytes, '\0');
    for (int i = 0; i < c.bytes; ++i)
        data[i] = char(i % 251);
    const auto frames = link::BuildUploadFrames(c.msgId, link::kPhaseSheetSave, c.recordSize, data, c.oldProtocol);
    std::vector<FrameShape> shapes;
    int read = 0;
    for (const link::LinkMessage &f : frames) {
        shapes.push_back({f[1], f[2], f[4] * 256 + f[5], f[6], f[7]});
        EXPECT_EQ(f[0], 1);
        EXPECT_EQ(f[3], link::kPhaseSheetSave);
        // The data in order, then 0xFF to the end of the frame.
        for (int i = 0; i < f[6]; ++i)
            ASSERT_EQ(f[8 + i], uint8_t(data[read + i]));
        for (int i = 8 + f[6]; i < 80; ++i)
            ASSERT_EQ(f[i], 0xFF);
        read += f[6];
    }
    EXPECT_EQ(read, c.bytes);
    EXPECT_EQ(shapes, c.frames);
    EXPECT_EQ(link::ExpectedUploadFrames(c.recordSize, c.bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Upload, Framing,
    ::testing::Values(
        // 01 78 FF F1 00 01 32 EF, then the 50 bytes.
        FramingCase{"OneFrame", 120, 10, 50, false, 1, {{120, 0xFF, 1, 50, 0xEF}}},
        FramingCase{"OneFrameOlderVariant", 120, 10, 50, true, 1, {{120, 0xFF, 0, 50, 0xFF}}},
        FramingCase{"WholeRecordsPerFrame", 120, 12, 120, false, 2, {{120, 0xFF, 1, 72, 0xFF}, {120, 0xFF, 2, 48, 0xEF}}},
        FramingCase{"WholeRecordsOlderVariant", 120, 12, 120, true, 2, {{120, 0xFF, 1, 72, 0xFF}, {120, 0xFF, 0, 48, 0xFF}}},
        FramingCase{"SevenByteRecords", 120, 7, 140, false, 3, {{120, 0xFF, 1, 70, 0xFF}, {120, 0xFF, 2, 70, 0xEF}}},
        // Each record's pieces count down from the top again.
        FramingCase{"TwoRecordsOf100", 120, 100, 200, false, 4,
                    {{120, 1, 1, 72, 0xFF}, {120, 0, 2, 28, 0xFF}, {120, 1, 3, 72, 0xFF}, {120, 0, 4, 28, 0xEF}}},
        FramingCase{"TwoRecordsOf100Id300", 300, 100, 200, false, 4,
                    {{44, 0x11, 1, 72, 0xFF}, {44, 0x10, 2, 28, 0xFF}, {44, 0x11, 3, 72, 0xFF}, {44, 0x10, 4, 28, 0xEF}}},
        FramingCase{"ShortRecordsId300", 300, 10, 50, false, 1, {{44, 0x1F, 1, 50, 0xEF}}},
        FramingCase{"Records144", 120, 144, 144, false, 3, {{120, 2, 1, 72, 0xFF}, {120, 0, 2, 72, 0xEF}}},
        FramingCase{"Records200", 120, 200, 200, false, 3,
                    {{120, 2, 1, 72, 0xFF}, {120, 1, 2, 72, 0xFF}, {120, 0, 3, 56, 0xEF}}},
        FramingCase{"Records216", 120, 216, 216, false, 4,
                    {{120, 3, 1, 72, 0xFF}, {120, 2, 2, 72, 0xFF}, {120, 0, 3, 72, 0xEF}}},
        FramingCase{"Records255OlderVariant", 120, 255, 255, true, 4,
                    {{120, 3, 1, 72, 0xFF}, {120, 2, 2, 72, 0xFF}, {120, 1, 3, 72, 0xFF}, {120, 0, 0, 39, 0xFF}}}),
    [](const ::testing::TestParamInfo<FramingCase> &info) { return std::string(info.param.name); });

// --- against the simulator ----------------------------------------------------

class Upload : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        sim.clearTraffic();
        dialogs->messages.clear();
    }
    QList<QByteArray> uploadFrames(int id) const
    {
        QList<QByteArray> out;
        for (const auto &t : sim.received())
            if (sim::messageId(t.message) == id && sim::byteAt(t.message, 3) != 0xF0)
                out << t.message;
        return out;
    }
};

// The port map's sheet opened on line from the tree, with the station
// number of port 0 edited to 2999.
class SaveOnLine : public OnLineSheets {
protected:
    void SetUp() override
    {
        OnLineSheets::SetUp();
        if (HasFatalFailure())
            return;
        dialogs->messages.clear();
        open(QStringLiteral("724"));
        if (HasFatalFailure())
            return;
        grid::SheetGrid &g = doc->grdForm;
        int portRow = -1;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == QStringLiteral("0") && g.textMatrix(r, 5) == QStringLiteral("201"))
                portRow = r;
        ASSERT_GE(portRow, 0);
        // What the cell edit leaves: the grid's text and the port map's number.
        g.setTextMatrix(portRow, 5, QStringLiteral("2999"));
        ASSERT_FALSE(doc->env.portMap.empty());
        doc->env.portMap[0].tenant1No = QStringLiteral("2999");
        doc->setModified(true);
        sim.clearTraffic();
    }
};

// The clock's sheet saved on line sends the one record its save leaves,
// although the exchange's reply that filled the table held many.
class ClockOnLine : public OnLineSheets {};

TEST_F(ClockOnLine, TheSavedClockSendsTheOneRecordItKeeps)
{
    sim.setStore(136, QList<QByteArray>(40, QByteArray::fromHex("1A0301020907")));
    open(QStringLiteral("505"));
    ASSERT_EQ(rows(QStringLiteral("505")).size(), 40);
    ASSERT_EQ(doc->grdForm.textMatrix(1, 4), QStringLiteral("9"));
    doc->grdForm.setTextMatrix(1, 4, QStringLiteral("10"));
    doc->setModified(true);
    dialogs->messages.clear();
    sim.clearTraffic();
    EXPECT_TRUE(doc->Save()) << lastMessage().toStdString();
    EXPECT_TRUE(doc->uploaded());
    const auto saved = intRows(QStringLiteral("505"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first(), (QVariantList{26, 3, 1, 2, 10, 7}));
    EXPECT_EQ(sim.store(136), QList<QByteArray>{QByteArray::fromHex("1A0301020A07")});
}

TEST_F(SaveOnLine, AFailedUploadLeavesTheSheetNotUploadedAndSaysSo)
{
    sim::Fault fault;
    fault.kind = sim::FaultKind::Refuse;
    fault.msgId = 118;
    fault.frame = sim::Fault::kAllFrames;
    fault.times = sim::Fault::kAlways;
    sim.addFault(fault);
    EXPECT_FALSE(doc->Save());
    EXPECT_FALSE(doc->uploaded());
    EXPECT_FALSE(doc->modified());   // stored in the work database all the same
    // The exchange's refusal, then Save's own word that the sheet was stored
    // but not sent.
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_EQ(dialogs->messages[0].text, link::UploadRefusedText(118));
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(text(2300)));
    EXPECT_TRUE(dialogs->messages[0].text.endsWith(QStringLiteral("724 Port & Device Map")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(dialogs->messages[1].text, text(2043));
    EXPECT_TRUE(st->OnLine);
}

// A station name typed with characters the Western code page lacks: the
// cell takes it (it is no longer than the field), Save stores it, but the
// upload sends nothing and names the row and field, and Save says the sheet
// is not in the exchange.
class SaveOnLineOutsideCodePage : public OnLineSheets {};

TEST_F(SaveOnLineOutsideCodePage, ATypedNameIsStoredButNotSent)
{
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [104]"));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_100.dbt"), {QStringLiteral("104")});
    link::UploadMmcData(9, link::kPhaseSheetSave);
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    open(QStringLiteral("104"));
    ASSERT_FALSE(HasFatalFailure());
    grid::SheetGrid &g = doc->grdForm;
    ASSERT_GT(g.rows(), g.fixedRows());
    const int row = g.fixedRows();
    const int port = g.textMatrix(row, 0).toInt();
    const QString typed = QString::fromUtf16(u"\u65e5\u672c\u00e9");   // 日本é
    sheet::EditContext edit;
    edit.env = &doc->env;
    edit.mmc = 104;
    sheet::ApplyCellText(edit, row, 2, typed);
    ASSERT_EQ(g.textMatrix(row, 2), typed) << lastMessage().toStdString();

    const auto before = sim.store(9);
    sim.clearTraffic();
    dialogs->messages.clear();
    EXPECT_FALSE(doc->Save());
    EXPECT_FALSE(doc->uploaded());
    EXPECT_FALSE(doc->modified());
    EXPECT_EQ(sim.store(9), before);
    for (const auto &t : sim.received())
        EXPECT_FALSE(sim::messageId(t.message) == 9 && sim::byteAt(t.message, 3) != 0xF0);
    // The row of the port in the order the upload reads the table, and the
    // name's column.
    auto rs = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM [104]"));
    int uploadRow = 0;
    for (rs->moveFirst(); !rs->eof() && uploadRow == 0; rs->moveNext())
        if (rs->value(0).toInt() == port)
            uploadRow = rs->absolutePosition() + 1;
    ASSERT_GT(uploadRow, 0);
    int nameField = -1;
    for (int i = 0; i < rs->fieldCount(); ++i)
        if (rs->fieldName(i) == QStringLiteral("name"))
            nameField = i;
    ASSERT_GE(nameField, 0);
    auto stored = st->ProgramDb->openRecordset(QStringLiteral("SELECT name FROM [104] WHERE port_no = ?"), {port});
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->value(0).toString(), typed);
    ASSERT_EQ(dialogs->messages.size(), 2) << lastMessage().toStdString();
    EXPECT_EQ(dialogs->messages[0].text, text(31700).arg(104).arg(uploadRow).arg(nameField));
    EXPECT_EQ(dialogs->messages[1].text, text(2043));
    EXPECT_TRUE(st->OnLine);
}

// Another PC holds the exchange, which answers the second frame with its
// notice: no frame is tried again, the user hears why, then Save's own word.
TEST_F(SaveOnLine, AnUploadThatAnotherPcKeepsOutSaysWhy)
{
    sim::Fault fault;
    fault.kind = sim::FaultKind::OtherPc;
    fault.msgId = 118;
    fault.frame = 2;
    sim.addFault(fault);
    const auto before = sim.store(118);
    EXPECT_FALSE(doc->Save());
    EXPECT_FALSE(doc->uploaded());
    EXPECT_EQ(sim.store(118), before);
    int frames = 0;
    for (const auto &t : sim.received())
        frames += sim::messageId(t.message) == 118 && sim::byteAt(t.message, 3) != 0xF0;
    EXPECT_EQ(frames, 2);
    ASSERT_EQ(dialogs->messages.size(), 2) << lastMessage().toStdString();
    EXPECT_EQ(dialogs->messages[0].text, text(32755));
    EXPECT_EQ(dialogs->messages[1].text, text(2043));
    EXPECT_TRUE(st->OnLine);
}

TEST_F(SaveOnLine, SavingThePortMapSendsItAndAFreshDownloadShowsIt)
{
    EXPECT_TRUE(doc->Save()) << lastMessage().toStdString();
    EXPECT_TRUE(doc->uploaded());
    EXPECT_EQ(st->LinkState, 1);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    // Every frame carries the Save phase.
    int frames = 0;
    for (const auto &t : sim.received()) {
        if (sim::messageId(t.message) == 118 && sim::byteAt(t.message, 3) != 0xF0) {
            ++frames;
            EXPECT_EQ(sim::byteAt(t.message, 3), 0xF1);
        }
    }
    // Seven ports of 10 bytes a frame.
    const int ports = int(rows(QStringLiteral("724")).size());
    EXPECT_EQ(frames, (ports + 6) / 7);
    // The exchange holds the edited number for port 0.
    const auto stored = sim.store(118);
    ASSERT_EQ(stored.size(), ports);
    EXPECT_TRUE(stored.contains(QByteArray::fromHex("0000") + QByteArray("2999") + QByteArray("    ")));

    // A fresh download brings it back.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    ASSERT_TRUE(link::RequestMmcData(118, 255, QString()));
    const auto r = rows(QStringLiteral("724"));
    ASSERT_EQ(r.size(), ports);
    EXPECT_EQ(r[0][0].toInt(), 0);
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("2999"));
}

// The station numbers of the port map hold every byte 0x01-0xFE, the five
// the Western code page leaves unassigned among them; a download and an
// upload give the exchange back the bytes it sent.
TEST_F(Upload, EveryTextByteOfThePortMapComesBackAfterADownloadAndAnUpload)
{
    QList<QByteArray> records;
    for (int first = 1, port = 0; first <= 0xFE; first += 8, ++port) {
        QByteArray r = QByteArray::fromHex("00") + QByteArray(1, char(port));
        for (int b = first; b < first + 8; ++b)
            r.append(b <= 0xFE ? char(b) : ' ');
        records << r;
    }
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    sim.setStore(118, records);
    ASSERT_TRUE(link::RequestMmcData(118, 255, QString())) << lastMessage().toStdString();
    ASSERT_EQ(rows(QStringLiteral("724")).size(), records.size());
    sim.setStore(118, {});
    link::UploadMmcData(118, link::kPhaseSheetSave);
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    EXPECT_EQ(sim.store(118).join().toHex(' ').toStdString(), records.join().toHex(' ').toStdString());
}

TEST_F(Upload, AValueAFieldCannotCarryIsRefusedBeforeAnythingIsSent)
{
    // A station number of five characters in a field of four.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (0, 255, '201', '')"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (1, 255, '202', '')"));
    // The column is wide enough in this copy of the table; the message's
    // field is not.
    st->ProgramDb->execute(QStringLiteral("DROP TABLE [724]"));
    st->ProgramDb->execute(
        QStringLiteral("CREATE TABLE [724] (port_no INTEGER PRIMARY KEY, device INTEGER, tenant1_no TEXT, tenant2_no TEXT)"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (0, 255, '201', '')"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (1, 255, '20222', '')"));
    const auto before = sim.store(118);
    st->LinkState = 1;
    link::UploadMmcData(118, link::kPhaseSheetSave);
    EXPECT_EQ(st->LinkState, 0);
    EXPECT_TRUE(uploadFrames(118).isEmpty());
    EXPECT_EQ(sim.store(118), before);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(31700).arg(724).arg(2).arg(2));
}

// The station numbers of two ports in the code page of a language: numbers
// whose every character the code page holds go out and a download brings
// them back as they were; a number with a character it lacks stops the
// upload before any frame, naming the program, row and field, where the
// exchange would otherwise have kept a '?' in the character's place.
struct CodePageCase {
    const char *name;
    int language;
    const char16_t *first;    // port 0's first station number
    const char16_t *second;   // port 1's second station number
    int row, field;           // of the refusal; 0: sent
};
void PrintTo(const CodePageCase &c, std::ostream *os) { *os << c.name; }

class UploadInCodePage : public Upload, public ::testing::WithParamInterface<CodePageCase> {
protected:
    void TearDown() override
    {
        codepage::SetLanguage(0);
        Upload::TearDown();
    }
};

TEST_P(UploadInCodePage, ANumberGoesOutWholeOrNotAtAll)
{
    const CodePageCase c = GetParam();
    st->LangIndex = static_cast<int16_t>(c.language);
    codepage::SetLanguage(c.language);
    const QString first = QString::fromUtf16(c.first);
    const QString second = QString::fromUtf16(c.second);
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (0, 255, ?, '')"), {first});
    st->ProgramDb->execute(QStringLiteral("INSERT INTO 724 VALUES (1, 255, '202', ?)"), {second});
    const auto before = sim.store(118);
    st->LinkState = 1;
    link::UploadMmcData(118, link::kPhaseSheetSave);
    if (c.row != 0) {
        EXPECT_EQ(st->LinkState, 0);
        EXPECT_TRUE(uploadFrames(118).isEmpty());
        EXPECT_EQ(sim.store(118), before);
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages[0].text, text(31700).arg(724).arg(c.row).arg(c.field));
        return;
    }
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << lastMessage().toStdString();
    const QByteArray wire = sim.store(118).join();
    EXPECT_FALSE(wire.contains('?')) << wire.toHex(' ').toStdString();
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    ASSERT_TRUE(link::RequestMmcData(118, 255, QString())) << lastMessage().toStdString();
    const auto back = rows(QStringLiteral("724"));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0][2].toString(), first);
    EXPECT_EQ(back[1][3].toString(), second);
}

INSTANTIATE_TEST_SUITE_P(
    Upload, UploadInCodePage,
    ::testing::Values(
        CodePageCase{"WesternLettersGoOut", 0, u"\u00e4\u00f6\u20ac", u"\u00df\u00e9", 0, 0},
        CodePageCase{"WesternRefusesHan", 0, u"\u00e4\u00f6\u20ac\u65e5", u"", 1, 2},
        CodePageCase{"WesternRefusesTheSecondNumber", 0, u"201", u"\u6f22\u5b57\u00df\u00e9", 2, 3},
        CodePageCase{"KoreanHangulAndHanjaGoOut", 1, u"\uac00\ub098", u"\u6f22\u5b57", 0, 0},
        CodePageCase{"KoreanRefusesAnAccent", 1, u"201", u"\u00df\u00e9", 2, 3},
        CodePageCase{"RussianCyrillicGoesOut", 10, u"\u0416\u0434", u"\u20ac1", 0, 0},
        CodePageCase{"RussianRefusesWesternLetters", 10, u"\u0416\u00e4", u"", 1, 2}),
    [](const ::testing::TestParamInfo<CodePageCase> &info) { return std::string(info.param.name); });

TEST_F(Upload, AnEmptyTableSendsNothingAndKeepsTheOutcomeBefore)
{
    st->ProgramDb->execute(QStringLiteral("DELETE FROM 724"));
    st->LinkState = 4;
    link::UploadMmcData(118, link::kPhaseSheetSave);
    EXPECT_EQ(st->LinkState, 4);
    EXPECT_TRUE(uploadFrames(118).isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(Upload, ATableThatCannotBeReadIsAFailureNotASuccess)
{
    st->ProgramDb->execute(QStringLiteral("DROP TABLE [724]"));
    st->LinkState = 1;
    link::UploadMmcData(118, link::kPhaseSheetSave);
    EXPECT_EQ(st->LinkState, 0);
    EXPECT_TRUE(uploadFrames(118).isEmpty());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, text(31703).arg(724));
}

struct UploadFault {
    const char *name;
    sim::FaultKind kind;
    int frame;
    int linkState;
    int prompt, second, title;
    int framesSent;   // frames that reached the exchange
    bool onLineAfter;
};
void PrintTo(const UploadFault &c, std::ostream *os) { *os << c.name; }

class UploadFaults : public Upload, public ::testing::WithParamInterface<UploadFault> {};

TEST_P(UploadFaults, StopTheUploadAndSaySo)
{
    const UploadFault c = GetParam();
    sim::Fault fault;
    fault.kind = c.kind;
    fault.msgId = 118;
    fault.frame = c.frame;
    fault.times = sim::Fault::kAlways;
    sim.addFault(fault);
    const auto before = sim.store(118);
    link::UploadMmcData(118, link::kPhaseSheetSave);
    EXPECT_EQ(st->LinkState, c.linkState);
    EXPECT_EQ(uploadFrames(118).size(), c.framesSent);
    EXPECT_EQ(sim.store(118), before);   // the last frame never came
    ASSERT_EQ(dialogs->messages.size(), c.prompt ? 1 : 0);
    if (c.prompt) {
        QString expected = c.second ? text(c.prompt) + QLatin1Char('\n') + text(c.second) : text(c.prompt);
        if (c.prompt == 2300)   // a refusal names the program
            expected = link::UploadRefusedText(118);
        EXPECT_EQ(dialogs->messages[0].text, expected);
        EXPECT_EQ(dialogs->messages[0].title, text(c.title));
    }
    EXPECT_EQ(st->OnLine, c.onLineAfter);
}

// 286 ports of 10 bytes: 7 records a frame, 41 frames.
INSTANTIATE_TEST_SUITE_P(
    Upload, UploadFaults,
    ::testing::Values(
        // Every answer a refusal: the first frame is sent 15 times, no further
        // frame.
        UploadFault{"Refused", sim::FaultKind::Refuse, sim::Fault::kAllFrames, 2, 2300, 0, 2301, 15, true},
        UploadFault{"Closed", sim::FaultKind::Close, 3, 5, 2227, 9191, 2228, 3, false},
        // Another PC holds the exchange: the frame is not sent again.
        UploadFault{"AnotherPc", sim::FaultKind::OtherPc, 3, 7, 32755, 0, 2228, 3, true}),
    [](const ::testing::TestParamInfo<UploadFault> &info) { return std::string(info.param.name); });

} // namespace
