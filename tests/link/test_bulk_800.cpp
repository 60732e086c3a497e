// The tables of the 800-829 sheets go to the exchange and come back with
// every byte: a download from the simulator into a new file, then an
// upload, gives the exchange back what it sent.
#include "bulkfixture.h"

#include "transfer/fieldcodec.h"
#include "transfer/tablelayouts.h"

using namespace dravin;
using namespace dravin::test;

namespace {

class Bulk800 : public BulkFixture {};

// A record of the layout: bytes below 250, words above 255, texts of
// letters and digits padded with blanks.
QByteArray recordOf(int i, const transfer::MsgLayout &layout, const QVector<transfer::LayoutRun> &runs)
{
    QByteArray r(layout.recordSize, '\0');
    for (const transfer::LayoutRun &run : runs) {
        for (int k = 0; k < run.columns(); ++k) {
            const int c = run.firstColumn + k;
            switch (run.kind) {
            case transfer::RunKind::Byte: r[run.offset + k] = char((i * 37 + c * 11 + 3) % 250); break;
            case transfer::RunKind::Word: {
                const uint16_t w = *transfer::WordOnWire(256 + i * 97 + c * 3);
                r[run.offset + 2 * k] = char(w >> 8);
                r[run.offset + 2 * k + 1] = char(w & 0xFF);
                break;
            }
            case transfer::RunKind::Text: {
                const QByteArray text = QStringLiteral("%1%2").arg(i).arg(c).toLatin1().left(run.bytes);
                for (int b = 0; b < run.bytes; ++b)
                    r[run.offset + b] = b < text.size() ? text[b] : ' ';
                break;
            }
            case transfer::RunKind::Character: r[run.offset + k] = char('A' + (i + c) % 26); break;
            }
        }
    }
    return r;
}

TEST_F(Bulk800, ADownloadThenUploadGivesBackEveryByte)
{
    const QString site = newSite(QStringLiteral("site"));
    beginTransfer(2, site);
    const transfer::LayoutSite where = transfer::CurrentLayoutSite();

    struct Msg { int16_t id; int16_t table; int records; };
    const Msg messages[] = {{231, 801, 1}, {232, 802, 2}, {234, 804, 3}, {236, 8051, 1}, {244, 811, 1}, {245, 812, 1}, {246, 816, 1}, {258, 825, 1}, {259, 826, 3},
                           {233, 803, 3}, {238, 807, 3}, {239, 8071, 3}, {240, 808, 2}, {242, 809, 1}, {243, 810, 2},
                           {248, 820, 3}, {249, 8201, 2}, {251, 8202, 2}, {252, 821, 2}, {253, 822, 2}, {256, 823, 2}, {257, 824, 3}, {260, 829, 2}};
    QMap<int, QList<QByteArray>> sent;
    for (const Msg &m : messages) {
        SCOPED_TRACE(m.table);
        const auto layout = transfer::FindMsgLayout(m.id);
        ASSERT_TRUE(layout.has_value());
        ASSERT_EQ(layout->mmcNo, m.table);
        ASSERT_TRUE(st->ProgramDb->tableExists(QString::number(m.table)));
        const auto runs = transfer::RecordRunsOf(m.table, *layout, where, transfer::Direction::Download);
        QList<QByteArray> records;
        for (int i = 0; i < m.records; ++i)
            records << recordOf(i, *layout, runs);
        sim.setStore(m.id, records);
        sent[m.id] = records;
    }

    RecordingView down;
    ASSERT_TRUE(link::RunBulkDownload(link::BuildDownloadList(allItems(2)), down).finished)
        << lastMessage().toStdString();
    link::FinishBulkTransfer();
    for (const Msg &m : messages)
        sim.setStore(m.id, {});

    beginTransfer(1, site);
    RecordingView up;
    ASSERT_TRUE(link::RunBulkUpload(link::BuildUploadList(allItems(1)), up).finished) << lastMessage().toStdString();
    link::FinishBulkTransfer();

    for (const Msg &m : messages)
        EXPECT_EQ(sim.store(m.id).join().toHex(' ').toStdString(), sent[m.id].join().toHex(' ').toStdString())
            << "table " << m.table;
}

} // namespace
