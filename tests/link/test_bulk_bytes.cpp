// A whole site downloaded into a new file and uploaded again gives the
// exchange back every byte it sent, for tables of every record layout kind:
// generic fields with a word among bytes, a word then bytes, all bytes, and
// fixed layouts of words, bytes and texts that vary with the version.  (841
// is 8411 at this version; 997 is downloaded only.)
#include "bulkfixture.h"

#include "transfer/fieldcodec.h"
#include "transfer/storetable.h"
#include "transfer/tablelayouts.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class BulkBytes : public BulkFixture {};

// A record of `layout` for record `i`: every run filled with a value its
// column keeps (words above 255, texts of blanks-padded letters), the bytes
// between runs zero.
QByteArray recordOf(int i, const transfer::MsgLayout &layout, const QVector<transfer::LayoutRun> &runs)
{
    QByteArray r(layout.recordSize, '\0');
    for (const transfer::LayoutRun &run : runs) {
        for (int k = 0; k < run.columns(); ++k) {
            const int c = run.firstColumn + k;
            switch (run.kind) {
            case transfer::RunKind::Byte:
                r[run.offset + k] = char((i * 37 + c * 11 + 3) % 250);
                break;
            case transfer::RunKind::Word: {
                const uint16_t w = *transfer::WordOnWire(256 + i * 97 + c * 3);
                r[run.offset + 2 * k] = char(w >> 8);
                r[run.offset + 2 * k + 1] = char(w & 0xFF);
                break;
            }
            case transfer::RunKind::Text: {
                const QByteArray text = QStringLiteral("T%1C%2").arg(i).arg(c).toLatin1().left(run.bytes);
                for (int b = 0; b < run.bytes; ++b)
                    r[run.offset + b] = b < text.size() ? text[b] : ' ';
                break;
            }
            case transfer::RunKind::Character:
                r[run.offset + k] = char('A' + (i + c) % 26);
                break;
            }
        }
    }
    return r;
}

TEST_F(BulkBytes, ADownloadThenUploadGivesBackEveryByte)
{
    const QString site = newSite(QStringLiteral("site"));
    beginTransfer(2, site);
    const transfer::LayoutSite where = transfer::CurrentLayoutSite();

    // Message and the table it fills.
    struct Msg { int16_t id; int16_t table; };
    const Msg messages[] = {
        {169, 701},   // generic: bytes and a word
        {59, 304},    // a word, then bytes
        {278, 8391},  // all bytes
        {276, 838}, {277, 839}, {265, 832}, {266, 8321}, {267, 833},   // lists of bytes, texts and words
        {270, 835}, {271, 8351}, {272, 836}, {273, 8361}, {274, 8362}, {275, 837},   // records of bytes, words and texts
        {262, 8301}, {268, 834}, {279, 840}, {281, 8411}, {250, 864},   // fixed
        {261, 830}, {263, 831}, {264, 8311}, {269, 8341},   // all bytes, cards by cabinet and slot, texts among bytes
        {291, 850}, {292, 851}, {297, 856}, {298, 859},   // reported: bytes, texts, a word
        {294, 852}, {295, 853}, {296, 854},               // rings, ports by type, times
        {282, 844}, {283, 845}, {284, 8455},   // a word then a byte; all bytes
    };
    QMap<int, QList<QByteArray>> sent;
    for (const Msg &m : messages) {
        SCOPED_TRACE(m.table);
        const auto layout = transfer::FindMsgLayout(m.id);
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(layout->mmcNo, m.table);
        ASSERT_TRUE(st->ProgramDb->tableExists(QString::number(m.table)));
        const auto runs = transfer::RecordRunsOf(m.table, *layout, where, transfer::Direction::Download);
        QList<QByteArray> records;
        for (int i = 0; i < 2; ++i)
            records << recordOf(i, *layout, runs);
        sim.setStore(m.id, records);
        sent[m.id] = records;
    }

    RecordingView down;
    ASSERT_TRUE(link::RunBulkDownload(link::BuildDownloadList(allItems(2)), down).finished)
        << lastMessage().toStdString();
    link::FinishBulkTransfer();
    // The exchange forgets them; only the upload can bring them back.
    for (const Msg &m : messages)
        sim.setStore(m.id, {});

    beginTransfer(1, site);
    RecordingView up;
    ASSERT_TRUE(link::RunBulkUpload(link::BuildUploadList(allItems(1)), up).finished) << lastMessage().toStdString();
    link::FinishBulkTransfer();

    // The simulator keeps an upload's data as it came, records one after
    // another.
    for (const Msg &m : messages)
        EXPECT_EQ(sim.store(m.id).join().toHex(' ').toStdString(), sent[m.id].join().toHex(' ').toStdString())
            << "table " << m.table;
}

} // namespace
