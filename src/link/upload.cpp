#include "link/upload.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/comparequeries.h"
#include "transfer/encodetable.h"

namespace dravin::link {

namespace {

constexpr int kTries = 15;
constexpr uint8_t kWhole = 0xFF;   // segment of a record that is not split

// Shows the progress window with the program's title, when a tree_text row
// of the message applies to the site.
void showProgressFor(int16_t msgId)
{
    auto rs = transfer::OpenApplicableRow(QStringLiteral("tree_text"), msgId);
    if (!rs)
        return;
    const int title = rs->fieldCount() > 9 ? rs->value(9).toInt() : 0;
    app::ShowDispMsg(app::GetLangText(static_cast<int16_t>(title)), app::GetLangText(6025));
}

void tellUploadFailed(const QString &text)
{
    app::HideDispMsg();
    dialogs::MsgBox(text, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(31701));
}

} // namespace

UploadServices &uploadServices()
{
    static UploadServices services;
    return services;
}

int ExpectedUploadFrames(int recordSize, int dataLength)
{
    if (recordSize <= 0)
        return 1;
    if (recordSize <= kMaxDataLength) {
        if (dataLength <= kMaxDataLength)
            return 1;
        return dataLength / (kMaxDataLength / recordSize * recordSize) + 1;
    }
    const int top = recordSize / kMaxDataLength;
    return dataLength / recordSize * (top + 1);
}

QVector<LinkMessage> BuildUploadFrames(int16_t msgId, uint8_t phase, int recordSize, const QByteArray &data,
                                       bool oldProtocol)
{
    QVector<LinkMessage> frames;
    int read = 0;
    int sequence = 0;
    const auto add = [&](uint8_t segment, int length, bool last) {
        LinkMessage frame;
        frame.fill(0xFF);
        ++sequence;
        const int16_t seq = static_cast<int16_t>(last && oldProtocol ? 0 : sequence);
        const uint8_t control = last && !oldProtocol ? CtlLast : 0xFF;
        MakeUploadHeader(frame, msgId, segment, phase, seq, static_cast<uint8_t>(length), control);
        for (int i = 0; i < length; ++i)
            frame[kHeaderSize + i] = static_cast<uint8_t>(data.at(read + i));
        read += length;
        frames << frame;
    };

    const int total = data.size();
    if (total <= kMaxDataLength) {
        add(kWhole, total, true);
        return frames;
    }
    if (recordSize <= kMaxDataLength) {
        // Only whole records travel in a frame.
        const int n = kMaxDataLength / recordSize * recordSize;
        while (read < total) {
            const int rest = total - read;
            add(kWhole, rest > kMaxDataLength ? n : rest, rest <= kMaxDataLength);
        }
        return frames;
    }
    // Records longer than a frame go in pieces.  The first piece of every
    // record has the number record size / 72; each further piece while more
    // than 72 bytes of the record remain has the number one less, and the
    // piece that carries the rest of the record has the number 0.  So every
    // record starts again at the top (two records of 100 bytes give the
    // pieces 1, 0, 1, 0), as the worked examples of the exchange's format
    // show, although its wording could be read as counting on across records.
    const int top = recordSize / kMaxDataLength;
    while (read < total) {
        int remaining = qMin(recordSize, total - read);
        int piece = top;
        while (remaining > 0) {
            const int length = qMin(kMaxDataLength, remaining);
            const uint8_t number = remaining <= kMaxDataLength ? 0 : static_cast<uint8_t>(piece--);
            remaining -= length;
            add(number, length, read + length >= total);
        }
    }
    return frames;
}

QString UploadRefusedText(int16_t msgId)
{
    // The program whose upload failed, as the program list names it.
    QString name;
    const int16_t table = transfer::GetMmcNoOfMsgId(msgId);
    for (const app::MmcListEntry &e : app::state().MmcList) {
        if (e.msg_id == msgId || (table != 0 && e.mmc_no == table)) {
            name = e.text.trimmed();
            break;
        }
    }
    if (name.isEmpty() && table != 0)
        name = QStringLiteral("MMC %1").arg(table);
    const QString text = app::GetLangText(2300);
    return name.isEmpty() ? text : text + QStringLiteral("\n\n") + name;
}

bool TxUploadFrame(const LinkMessage &frame)
{
    app::State &st = app::state();
    LinkContext &ctx = linkContext();
    LinkTransport &transport = ctx.transport();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (st.LinkKind == 2) {
            // Sends and waits for the acknowledgement (LinkState 1), a
            // refusal (2, 4, 6), the reply timer (0) or a closed link (5).
            transport.SendRequest(frame, false);
            if (st.LinkState == 1)
                return true;
            // Logged out by the exchange, no link left, or another PC holds
            // the exchange: no try can help.
            if (st.LinkState == 3 || st.LinkState == 5 || st.LinkState == 7)
                break;
            continue;
        }
        if (!transport.TxMsgToSystem(frame, kMessageSize)) {
            st.LinkState = 0;
            break;
        }
        // The exchange opens its answer with an ENQ of its own; the reply
        // frame then follows behind a further ENQ, which RxMsgFromSystem
        // answers itself.
        if (!transport.WaitEnqSendAck())
            continue;
        QByteArray reply;
        if (!transport.RxMsgFromSystem(reply, kMessageSize + 5))
            continue;
        if (reply.size() >= kHeaderSize && IsAnotherPcNotice(reinterpret_cast<const uint8_t *>(reply.constData()))) {
            st.LinkState = 7;
            break;
        }
        if (reply.size() > 7 && static_cast<uint8_t>(reply.at(1)) == frame[1]
            && static_cast<uint8_t>(reply.at(2)) == frame[2]
            && (static_cast<uint8_t>(reply.at(7)) == CtlAck || static_cast<uint8_t>(reply.at(7)) == 0x01)) {
            st.LinkState = 1;
            return true;
        }
    }

    app::HideDispMsg();
    using namespace dialogs;
    switch (st.LinkState) {
    case 5:
        MsgBox(app::GetLangText(2227) + QLatin1Char('\n') + app::GetLangText(9191), Icon::Warning, Buttons::Ok,
               app::GetLangText(2228));
        LinkLost();
        st.LinkState = 5;
        break;
    case 3:
        // The exchange's log-out notice has said it.
        break;
    case 7:
        // A bulk run names the messages another PC kept from the exchange.
        if (!TransferPending())
            ReportAnotherPc();
        break;
    default:
        // A serial reply that never matched leaves LinkState 1: still a
        // failure, and reported as one.
        st.LinkState = st.LinkState == 1 ? 0 : st.LinkState;
        MsgBox(UploadRefusedText(st.RequestedMsgId), Icon::Critical, Buttons::Ok, app::GetLangText(2301));
        break;
    }
    return false;
}

void TxMmcDataFrames(int16_t msgId, uint8_t phase, int recordSize, const QByteArray &data)
{
    app::State &st = app::state();
    ResetCommState();
    st.RequestedMsgId = msgId;
    const QVector<LinkMessage> frames = BuildUploadFrames(msgId, phase, recordSize, data, st.OldProtocol);
    const int expected = qMax(1, ExpectedUploadFrames(recordSize, data.size()));
    SetLinkProgress(0);
    for (int k = 0; k < frames.size(); ++k) {
        const bool last = k == frames.size() - 1;
        SetLinkProgress(last ? LinkProgressMax() : double(k) / expected * 100.0);
        st.FirstFrameSent = true;
        if (!TxUploadFrame(frames[k]))
            break;
    }
    // Whatever comes now answers no upload.
    st.RequestedMsgId = -1;
}

PreparedUpload PrepareUpload(int16_t msgId)
{
    PreparedUpload prepared;
    const auto layout = transfer::FindMsgLayout(msgId);
    if (!layout)
        return prepared;
    prepared.hasLayout = true;
    transfer::UploadChoice choice;
    if (uploadServices().activeGroupIndex)
        choice.group997 = uploadServices().activeGroupIndex();
    prepared.encoded = transfer::EncodeTableForUpload(*layout, choice);
    return prepared;
}

void TellUploadRefused(int16_t msgId, const PreparedUpload &prepared)
{
    // Not sent is not uploaded: the caller must not take it for done.
    app::State &st = app::state();
    st.LinkState = 0;
    if (!prepared.hasLayout)
        tellUploadFailed(app::GetLangText(31702).arg(msgId));
    else if (prepared.encoded && prepared.encoded->unreadable)
        tellUploadFailed(app::GetLangText(31703).arg(prepared.encoded->table));
    else if (prepared.encoded && prepared.encoded->refusal)
        tellUploadFailed(app::GetLangText(31700)
                             .arg(prepared.encoded->refusal->table)
                             .arg(prepared.encoded->refusal->row)
                             .arg(prepared.encoded->refusal->field));
}

void UploadPrepared(int16_t msgId, uint8_t phase, const PreparedUpload &prepared)
{
    if (linkContext().TransactionRunning())
        return;
    showProgressFor(msgId);
    if (prepared.refused()) {
        TellUploadRefused(msgId, prepared);
        return;
    }
    if (!prepared.encoded) {
        // No record: nothing to send, and the outcome before stands.
        app::HideDispMsg();
        return;
    }
    TxMmcDataFrames(msgId, phase, prepared.encoded->recordSize, prepared.encoded->data);
}

void UploadMmcData(int16_t msgId, uint8_t phase)
{
    if (linkContext().TransactionRunning())
        return;
    UploadPrepared(msgId, phase, PrepareUpload(msgId));
}

} // namespace dravin::link
