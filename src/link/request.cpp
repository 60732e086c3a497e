#include "link/request.h"

#include "core/language.h"
#include "core/progress.h"
#include "core/state.h"
#include "link/linkmessage.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/storetable.h"

namespace dravin::link {

namespace {
// "The system's reply was incomplete: ...", titled "Link Error".
constexpr int16_t kReplyIncompleteText = 30050;
// "The system's reply could not be read: ...", titled "Link Error".
constexpr int16_t kReplyUnreadableText = 30051;
} // namespace

bool RequestMmcData(int16_t msgId, uint8_t command, const QString &text)
{
    LinkContext &ctx = linkContext();
    if (ctx.TransactionRunning())
        return false;
    app::State &st = app::state();

    // The request text is the dump address: a handful of ASCII characters.
    const QByteArray address = text.toLatin1().left(kMaxDataLength);
    LinkMessage message;
    MakeRequestHeader(message, msgId, RequestSequence(), static_cast<uint8_t>(address.size()), RequestControl());
    SetCommandNibble(message, command);
    ResetCommState();
    transfer::ForgetStoreRefusal();
    st.RequestedMsgId = msgId;
    if (msgId == MsgMemoryDump) {
        const int characters = qMin<int>(st.DbVersion >= 214 ? 8 : 6, address.size());
        for (int i = 0; i < characters; ++i)
            message[kHeaderSize + i] = static_cast<uint8_t>(address.at(i));
    }
    SetLinkProgress(0);

    const bool logoutOnly = msgId == MsgSystem && (command & 0x0F) == CmdLogout;
    ctx.transport().SendRequest(message, logoutOnly);
    // The request is answered or given up: a frame arriving from now on
    // belongs to no request and is not stored.
    st.RequestedMsgId = -1;

    if (st.LinkState == 1)
        return true;
    app::HideDispMsg();
    using namespace dialogs;
    if (st.LinkState == 5) {
        MsgBox(app::GetLangText(2227) + QLatin1Char('\n') + app::GetLangText(9191), Icon::Warning, Buttons::Ok,
               app::GetLangText(2228));
        // A closed connection takes the tool off line: every later request
        // would only repeat the error.
        LinkLost();
        st.LinkState = 5;
    }
    else if (st.LinkState == 0 && ctx.replyIncomplete)
        MsgBox(app::GetLangText(kReplyIncompleteText), Icon::Critical, Buttons::Ok, app::GetLangText(2228));
    else if (st.LinkState == 0 && ctx.replyUnreadable)
        MsgBox(app::GetLangText(kReplyUnreadableText), Icon::Critical, Buttons::Ok, app::GetLangText(2228));
    // The exchange answered and the file refused what it sent (a record
    // its table does not take, a field it has no column for): said in those
    // words, never as a reply that did not come.  A run that names it in its
    // report leaves it to the report.
    else if (st.LinkState == 0 && ReplyRefusedByFile()) {
        if (!ctx.runNamesRefusals)
            MsgBox(transfer::StoreRefusal(), Icon::Critical, Buttons::Ok, app::GetLangText(2228));
    }
    else if (st.LinkState == 0)
        MsgBox(app::GetLangText(2309), Icon::Critical, Buttons::Ok, app::GetLangText(2308));
    // Another PC holds the exchange: said here, so that no caller leaves the
    // user without a word.  A bulk run names such messages in its report.
    else if (st.LinkState == 7 && !TransferPending())
        ReportAnotherPc();
    return false;
}

bool ReplyRefusedByFile() { return !transfer::StoreRefusal().isEmpty(); }

} // namespace dravin::link
