#include "link/linksystem.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/request.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/storetable.h"

#include <QMetaObject>
#include <QObject>


namespace dravin::link {

namespace {

struct FailureText {
    int16_t prompt = 0;
    int16_t second = 0;   // 0: an empty second line
    int16_t title = 0;
};

void showFailure(const FailureText &f)
{
    const QString text = app::GetLangText(f.prompt) + QLatin1Char('\n')
                         + (f.second ? app::GetLangText(f.second) : QString());
    dialogs::MsgBox(text, dialogs::Icon::Warning, dialogs::Buttons::Ok, app::GetLangText(f.title));
}

// "Another PC holds the system, so what was asked of it was not done.",
// titled "Link Error".
constexpr int16_t kAnotherPcText = 32755;

// The log-in reply of the newer variant.
void takeLoginReply(const uint8_t *frame)
{
    app::State &st = app::state();
    switch (frame[7]) {
    case CtlNoData: st.LinkState = 4; return;
    case CtlRefused: st.LinkState = 2; return;
    // A busy exchange has not logged the tool in.
    case CtlBusy: st.LinkState = 6; return;
    default: break;
    }
    const int n = frame[6];
    // No record, or a length the frame cannot hold: nothing to take.
    if (n == 0 || n > kMaxDataLength) {
        st.LinkState = 0;
        return;
    }
    QByteArray record(reinterpret_cast<const char *>(frame + kHeaderSize), n);
    record[0] = static_cast<char>(ModelCodeMap(frame[kHeaderSize]));
    st.RxData = record;
    st.RxDataLength = n;
    SetLinkProgress(LinkProgressMax());
    const auto stored = transfer::StoreRxMmcData(transfer::kSystemMsgId, n);
    st.LinkState = stored == transfer::StoreOutcome::Failed ? 0 : 1;
}

} // namespace

uint8_t ModelCodeMap(uint8_t code)
{
    struct Range {
        uint8_t firstCode, lastCode, firstKind;
    };
    static constexpr Range map[] = {
        {16, 19, 1},   {32, 35, 5},   {48, 51, 9},   {64, 67, 13}, {80, 80, 17},  {96, 96, 18},   {99, 99, 33},
        {112, 112, 19}, {115, 115, 37}, {128, 128, 20}, {144, 144, 21}, {160, 163, 30}, {176, 179, 34}, {192, 192, 38},
    };
    for (const Range &r : map)
        if (code >= r.firstCode && code <= r.lastCode)
            return static_cast<uint8_t>(r.firstKind + (code - r.firstCode));
    return code;
}

QVector<int16_t> StartupMessages(uint8_t userMode, bool oldProtocol)
{
    if (userMode != app::SUPER)
        return {135, 96, 103, 121};
    if (oldProtocol)
        return {135, 129, 103, 121};
    return {141};
}

QVector<int16_t> PassCodeStartupMessages() { return {144, 145, 118, 163, 18, 130, 140}; }

bool OpenLink() { return linkContext().transport().OpenLink(); }

void CloseLink() { linkContext().transport().CloseLink(); }

bool ConnectToSystem()
{
    LinkContext &ctx = linkContext();
    if (ctx.TransactionRunning())
        return false;
    app::State &st = app::state();
    LinkTransport &transport = ctx.transport();

    app::ShowDispMsg(app::GetLangText(6027), app::GetLangText(6020));
    FailureText failure;
    bool declined = false;
    bool anotherPc = false;
    if (!transport.OpenLink()) {
        declined = st.LinkState == 7;
        failure = st.LinkState == 0 ? FailureText{2227, 9191, 2228} : FailureText{2150, 0, 2024};
    } else {
        LinkMessage login;
        MakeRequestHeader(login, MsgSystem, 1, 0, CtlLast);
        SetCommandNibble(login, CmdLogin);
        ResetCommState();
        ctx.loginPending = true;
        const bool sent = transport.TxMsgToSystem(login, kMessageSize);
        if (sent)
            transport.ReadLoginReply();
        ctx.loginPending = false;

        if (!sent) {
            failure = {2227, 9191, 2228};
        } else {
            switch (st.LinkState) {
            case 1:
            case 4: {
                // Logged in (no data leaves table 20000 as the template has it).
                // A failed start-up request has reported itself and the list
                // goes on; a lost link, the exchange's log-out or another PC
                // that holds the exchange (which the request has told) ends it.
                bool lost = false;
                for (int16_t id : StartupMessages(st.UserMode, st.OldProtocol)) {
                    RequestStartupMessage(id);
                    if (st.LinkState == 3 || st.LinkState == 5 || st.LinkState == 7) {
                        lost = true;
                        break;
                    }
                }
                if (!lost) {
                    app::HideDispMsg();
                    return true;
                }
                app::HideDispMsg();
                if (st.LinkState == 3)
                    dialogs::MsgBox(app::GetLangText(2279), dialogs::Icon::Information, dialogs::Buttons::Ok,
                                    app::GetLangText(2280));
                transport.CloseLink();
                return false;
            }
            case 0: failure = {2227, 0, 2228}; break;
            case 5: failure = {2227, 9191, 2228}; break;
            // Another PC holds the exchange: said as such.
            case 7: anotherPc = true; break;
            // Refused, busy, or a log-out notice in reply: the exchange has
            // not taken the log-in.
            default: failure = {2302, 0, 2303}; break;
            }
        }
    }

    app::HideDispMsg();
    if (anotherPc)
        ReportAnotherPc();
    else if (!declined)
        showFailure(failure);
    transport.CloseLink();
    return false;
}

void DisconnectFromSystem()
{
    app::State &st = app::state();
    LinkContext &ctx = linkContext();
    for (int slot = 0; slot < app::FormSlotCount; ++slot) {
        if (st.FormOpen[slot] && st.FormTable[slot])
            QMetaObject::invokeMethod(st.FormTable[slot], "close", Qt::DirectConnection);
    }
    const bool quiet = TransferPending();
    if (!quiet)
        app::ShowDispMsg(app::GetLangText(6026), app::GetLangText(6020));
    if (st.OnLine) {
        LinkMessage logout;
        MakeRequestHeader(logout, MsgSystem, RequestSequence(), 0, RequestControl());
        SetCommandNibble(logout, CmdLogout);
        LinkTransport &transport = ctx.transport();
        transport.TxMsgToSystem(logout, kMessageSize);
        transport.CloseLink();
    }
    EnableLockOutTimer(false);
    if (!quiet)
        app::HideDispMsg();
    if (app::MainWindowApi *main = app::mainWindow())
        main->SetMainMode(app::ModeFileClosed);
    st.OnLine = false;
    st.SelectedMmc.clear();
    ctx.transport().CloseCommLog();
}

void LinkLost()
{
    if (app::state().OnLine)
        DisconnectFromSystem();
}

bool TransferPending() { return app::state().TransferMode == 1 || app::state().TransferMode == 2; }

void ReportAnotherPc()
{
    dialogs::MsgBox(app::GetLangText(kAnotherPcText), dialogs::Icon::Warning, dialogs::Buttons::Ok,
                    app::GetLangText(2228));
}

bool RequestStartupMessage(int16_t msgId)
{
    app::State &st = app::state();
    RequestMmcData(msgId, CmdRequest, QString());
    if (st.LinkState == 4) {
        // A freshly initialised exchange answers "no data" for what it holds
        // empty: the table is then empty, and going on line goes on.
        if (transfer::StoreRxMmcData(msgId, 0) != transfer::StoreOutcome::Failed)
            st.LinkState = 1;
    }
    return st.LinkState == 1;
}

void RxSystemMsg(const uint8_t *frame)
{
    app::State &st = app::state();
    // The another-PC notice, in place of a log-in reply or as a notice of
    // its own (its command nibble then reads as a log-out): the exchange is
    // held by another PC.  It logs nobody out.
    if (IsAnotherPcNotice(frame)) {
        st.LinkState = 7;
        return;
    }
    const uint8_t command = frame[2] & 0x0F;
    if (command == CmdLogin) {
        // A log-in reply counts only while the tool awaits one: an unasked
        // one must not overwrite the system record of the link in use.
        if (!linkContext().loginPending)
            return;
        if (st.OldProtocol) {
            switch (frame[7] & 0x0F) {
            case 1: st.SystemKind = 1; st.LinkState = 1; break;
            case 2: st.LinkState = 2; break;
            case 0: st.LinkState = 0; break;
            default: break;
            }
            return;
        }
        takeLoginReply(frame);
        return;
    }
    if (command == CmdLogout) {
        if (linkContext().loginPending) {
            // Logged out in answer to the log-in: not logged in.
            st.LinkState = 3;
            return;
        }
        if (!st.OnLine) {
            // Logged out during the start-up downloads: the request fails.
            if (linkContext().TransactionRunning())
                st.LinkState = 3;
            return;
        }
        st.OnLine = false;
        DisconnectFromSystem();
        dialogs::MsgBox(app::GetLangText(2279), dialogs::Icon::Information, dialogs::Buttons::Ok,
                        app::GetLangText(2280));
        st.LinkState = 3;
    }
}

QByteArray MaskedForLog(const QByteArray &message)
{
    if (message.size() < kHeaderSize || static_cast<uint8_t>(message.at(1)) != MsgSystem
        || (message.at(2) & 0x0F) != CmdLogin)
        return message;
    QByteArray masked = message;
    const int n = qMin<int>(static_cast<uint8_t>(message.at(6)), qMin<qsizetype>(kMaxDataLength, message.size() - kHeaderSize));
    // The pass code is field 4 of the record; without its layout every data
    // byte after the first four is masked.
    int from = 4;
    int length = n - from;
    if (const auto layout = transfer::FindMsgLayout(transfer::kSystemMsgId)) {
        from = layout->fieldSize(0) + layout->fieldSize(1) + layout->fieldSize(2) + layout->fieldSize(3);
        length = layout->fieldSize(4);
    }
    for (int i = from; i < from + length && i < n; ++i)
        masked[kHeaderSize + i] = '*';
    return masked;
}

} // namespace dravin::link
