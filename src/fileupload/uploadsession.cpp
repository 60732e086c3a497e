#include "fileupload/uploadsession.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/state.h"
#include "link/clock.h"
#include "link/lanlink.h"
#include "link/linkmessage.h"
#include "link/linkstate.h"
#include "platform/dialogs/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <utility>

namespace dravin::fileupload {

using app::GetLangText;
using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;
using dialogs::MsgBox;

namespace {

void error(int text, int title) { MsgBox(GetLangText(int16_t(text)), Icon::Critical, Buttons::Ok, GetLangText(int16_t(title))); }
void info(const QString &text, int title) { MsgBox(text, Icon::Information, Buttons::Ok, GetLangText(int16_t(title))); }

link::Clock &clock() { return link::linkContext().clock(); }

// Texts of a chosen file that is no program file at all, and of a file list
// that is not whole.
constexpr int kFileMissingText = 2130;
constexpr int kFileEmptyText = 32750;
constexpr int kFileIsFolderText = 32751;
constexpr int kListDamagedText = 32752;
constexpr int kFileChangedText = 32753;
// Texts of a chosen file that the exchange could not take or the tool could
// not read: longer than a start message announces, unreadable, or its read
// short of memory; and the progress line of a long read.
constexpr int kFileTooLargeText = 32762;
constexpr int kFileUnreadableText = 32763;
constexpr int kNoMemoryText = 32764;
constexpr int kReadingText = 32765;
// Texts of a path that names no plain file on disk.
constexpr int kFifoText = 32756;
constexpr int kDeviceText = 32757;
constexpr int kSocketText = 32758;
constexpr int kSystemFileText = 32759;
constexpr int kNoSearchText = 32766;
// Texts of a file the chosen link cannot carry: more serial blocks than a
// block number counts, or a name the start message cannot hold; and of an
// exchange that stopped taking the file.
constexpr int kSerialTooLargeText = 32745;
constexpr int kNameNotSendableText = 32746;
constexpr int kExchangeStoppedText = 32747;

// A read of the chosen file longer than this shows its progress.
constexpr qint64 kShowReadFrom = 8 * ChosenFile::kPieceSize;

// The text of an outcome of a read of the chosen file that stops it; 0 for
// Same and Cancelled (a cancelled read says nothing).
int OutcomeText(ChosenFile::Outcome o)
{
    switch (o) {
    case ChosenFile::Outcome::Changed:
        return kFileChangedText;
    case ChosenFile::Outcome::Unreadable:
        return kFileUnreadableText;
    case ChosenFile::Outcome::TooLarge:
        return kFileTooLargeText;
    case ChosenFile::Outcome::NoMemory:
        return kNoMemoryText;
    case ChosenFile::Outcome::Missing:
        return kFileMissingText;
    case ChosenFile::Outcome::Folder:
        return kFileIsFolderText;
    case ChosenFile::Outcome::Fifo:
        return kFifoText;
    case ChosenFile::Outcome::Device:
        return kDeviceText;
    case ChosenFile::Outcome::Socket:
        return kSocketText;
    case ChosenFile::Outcome::SystemFile:
        return kSystemFileText;
    case ChosenFile::Outcome::NoSearch:
        return kNoSearchText;
    case ChosenFile::Outcome::Same:
    case ChosenFile::Outcome::Cancelled:
        break;
    }
    return 0;
}

// Why the file at `path` cannot be uploaded whatever its contents: it is
// missing, a folder, empty, or no plain file on disk (its path is looked
// at, nothing is opened); 0 when it is none of these.
int UnusableFileText(const QString &path)
{
    const ChosenFile::Outcome kind = ChosenFile::inspect(path);
    if (kind != ChosenFile::Outcome::Same)
        return OutcomeText(kind);
    if (QFileInfo(path).size() == 0)
        return kFileEmptyText;
    return 0;
}

// Why a file of `size` bytes named `fileName` cannot be sent on the link
// (LAN when `lan`), whatever its contents; 0 when it can.  A serial block
// carries its number in 16 bits and number 0 is the start message, so a
// serial upload counts at most 65,535 blocks: a number past it would wrap
// and the exchange would take the block for a new start.  The start
// message holds the length in 32 bits (on either link) and the first 14
// characters of the name, one byte each.
int LinkLimitText(qint64 size, const QString &fileName, bool lan)
{
    if (size > kLargestProgramFile)
        return kFileTooLargeText;
    if (!lan && size > kLargestSerialFile)
        return kSerialTooLargeText;
    if (!StartMessageCanName(fileName))
        return kNameNotSendableText;
    return 0;
}

// A file that is missing, a folder or empty is taken at Open as it is and
// refused for what it is at Upload; any other path that names no plain
// file is refused at Open.
bool TakenUnread(int unusableText)
{
    return unusableText == kFileMissingText || unusableText == kFileIsFolderText || unusableText == kFileEmptyText;
}

} // namespace

QString WriteErrorText(uint8_t code) { return GetLangText(int16_t(9174 + qMin<int>(code, kLastWriteError))); }

FileUploadSession::FileUploadSession(bool fileUploadOnLine, bool fileListMode)
    : filePort(link::linkContext().lanPorts.programFiles), FileUploadOnLine(fileUploadOnLine),
      FileListMode(fileListMode ? 1 : 0)
{
}

FileUploadSession::~FileUploadSession() = default;

void FileUploadSession::showProgress(const QString &l1, const QString &l2)
{
    (progress ? progress : &noProgress_)->show(l1, l2);
}

void FileUploadSession::hideProgress() { (progress ? progress : &noProgress_)->hide(); }

bool FileUploadSession::lanLink() const
{
    return channel_ ? channel_->isLan() : app::state().LinkKind == 2;
}

bool FileUploadSession::ensureChannel()
{
    if (channel_)
        return true;
    if (app::state().LinkKind == 2) {
        channel_ = std::make_unique<LanFileChannel>(FileListMode == 1);
        return true;
    }
    if (SerialFramePort *port = serialFramePort()) {
        channel_ = std::make_unique<SerialFileChannel>(*port);
        return true;
    }
    return false;
}

bool FileUploadSession::fetchList(int timeoutMs, bool refresh)
{
    channel_->clearReplies();
    if (!channel_->isOpen() || !channel_->send(FileListRequest()))
        return false;
    const std::optional<QByteArray> list = channel_->await(ReplyKind::List, timeoutMs);
    if (!list)
        return false;
    FileRxBuffer = *list;
    return true;
}

bool FileUploadSession::RequestFileUploadConnect()
{
    const app::State &st = app::state();
    auto failure = [this](int text, int title) {
        hideProgress();
        error(text, title);
        return false;
    };
    if (!ensureChannel())
        return failure(2157, 2158);
    if (channel_->isLan()) {
        channel_->close();
        if (st.IpAddress.trimmed().isEmpty())
            return failure(2150, 2024);
        if (!channel_->connectTo(st.IpAddress.trimmed(), filePort, times.connectMs))
            return failure(2157, 2158);
        if (!fetchList(times.listLanMs, false))
            return failure(2157, 2158);
        return true;
    }
    channel_->clearReplies();
    if (!channel_->send(FileListRequest()))
        return failure(2157, 2158);
    if (const auto list = channel_->await(ReplyKind::List, times.listSerialMs)) {
        FileRxBuffer = *list;
        return true;
    }
    // The list never completed: the window opens without it.
    FileListMode = 0;
    return true;
}

bool FileUploadSession::RequestFileUploadRefresh()
{
    const int timeout = channel_ && channel_->isLan() ? times.refreshMs : times.listSerialMs;
    if (!channel_ || !fetchList(timeout, true)) {
        error(2157, 2158);
        return false;
    }
    return true;
}

void FileUploadSession::DispFileListIntoGrid()
{
    const FileList list = ParseFileList(FileRxBuffer);
    totalSize = list.totalSize;
    usedSize = list.usedSize;
    if (list.modelKind == Model100 || list.modelKind == Model500) {
        ModelKind = list.modelKind;
        boardLabel0 = QStringLiteral("KVX");
        boardLabel2 = QStringLiteral("ZVX");
    } else if (list.modelKind == Model500P) {
        ModelKind = list.modelKind;
        boardLabel0 = QStringLiteral("RWQ");
        boardLabel2 = QStringLiteral("YWQ");
    }
    RestartOffered = list.restartOffered;
    rows.clear();
    for (const StoredFile &f : list.files)
        rows.append({f.name, f.size, f.date, false, false});
    deleteColumnHidden = ModelKind == Model100;
    deleteEnabled = !rows.isEmpty() && ModelKind != Model100;
    if (list.damaged)
        MsgBox(GetLangText(kListDamagedText), Icon::Warning, Buttons::Ok, GetLangText(2158));
}

void FileUploadSession::DeleteMarked()
{
    int mainFiles = 0;
    QStringList marked;
    for (const ListedFile &r : rows) {
        if (r.gone)
            continue;
        if (r.name.trimmed().startsWith(QLatin1String("KVX"), Qt::CaseInsensitive))
            ++mainFiles;
        if (r.marked)
            marked << r.name.trimmed();
    }
    if (marked.isEmpty() || marked.first().isEmpty())
        return;
    for (const QString &name : marked) {
        bool send = true;
        if (name.startsWith(QLatin1String("KVX"), Qt::CaseInsensitive) && --mainFiles == 0) {
            // At least one main-board program stays on the exchange.
            info(QLatin1Char('[') + name + QStringLiteral("] ") + GetLangText(2161), 2024);
            send = false;
        }
        if (send)
            RequestFileDelete(name);
        for (ListedFile &r : rows) {
            if (!r.gone && r.name.trimmed() == name) {
                r.marked = false;
                break;
            }
        }
    }
}

bool FileUploadSession::RequestFileDelete(const QString &name)
{
    const Answer a = MsgBox(GetLangText(2162) + name + QStringLiteral("\n\n") + GetLangText(2163), Icon::Question,
                            Buttons::YesNo, GetLangText(2246));
    if (a != Answer::Yes)
        return false;
    bool ok = false;
    if (channel_ && channel_->isOpen()) {
        channel_->clearReplies();
        if (channel_->send(MakeDeleteMessage(BoardKind, name))) {
            const auto reply = channel_->await(ReplyKind::Short, times.deleteMs);
            ok = reply && ReplyAccepted(*reply);
        }
    }
    const QString shown = name.trimmed();
    if (!ok) {
        info(GetLangText(2166) + QStringLiteral(" [") + shown + QStringLiteral("] ") + GetLangText(2167), 2024);
        return false;
    }
    info(GetLangText(2164) + QStringLiteral(" [") + shown + QStringLiteral("] ") + GetLangText(2165), 2024);
    for (ListedFile &r : rows) {
        if (!r.gone && r.name.trimmed() == shown) {
            r.gone = true;
            r.marked = false;
            break;
        }
    }
    usedSize = 0;
    for (const ListedFile &r : rows)
        if (!r.gone)
            usedSize += r.size;
    return true;
}

bool FileUploadSession::OpenFile(const QString &path)
{
    // A file that is missing, a folder or empty is taken as it is and
    // refused for what it is at Upload.  A FIFO, a device, a socket, a file
    // the system makes up as it is read or one out of reach is refused
    // here, without being opened.  Any other is read through once.
    const int unusable = UnusableFileText(path);
    if (unusable && !TakenUnread(unusable)) {
        error(unusable, 2154);
        return false;
    }
    if (unusable == 0) {
        ChosenFile taken;
        bool shown = false;
        const qint64 size = QFileInfo(path).size();
        // A length the link in force cannot carry refuses the file before
        // a byte of it is read; the length read through the handle is
        // looked at again below.
        if (const int text = LinkLimitText(size, QFileInfo(path).fileName(), lanLink())) {
            error(text, 2154);
            return false;
        }
        const ChosenFile::Outcome o = taken.choose(path, readStep(size, true, shown));
        endRead(shown);
        if (o != ChosenFile::Outcome::Same) {
            if (const int text = OutcomeText(o))
                error(text, 2154);
            return false;
        }
        // A file the link in force cannot carry is refused as it is chosen.
        if (const int text = LinkLimitText(taken.size(), QFileInfo(path).fileName(), lanLink())) {
            error(text, 2154);
            return false;
        }
        chosen_ = std::move(taken);
    } else {
        chosen_.clear();
    }
    lblPath = path;
    const QString fileName = QFileInfo(path).fileName();
    FetchUploadFile(fileName);
    if (lblName.trimmed() == kOlderHeaderName) {
        // An older file: its board is named by the first letters of its name.
        if (const auto name = OlderFileBoardName(fileName, ModelKind == Model500P ? 3 : ModelKind))
            lblName = *name;
    }
    fileBoard = BoardKindOfName(lblName);
    if (fileBoard)
        BoardKind = *fileBoard;
    return true;
}

void FileUploadSession::FetchUploadFile(const QString &fileName)
{
    // The header shown, the model check and the start message are taken
    // from the file as it was read at Open, which the transfer then sends
    // only as long as the file on disk still holds it.
    UploadFileSize = chosen_.size();
    const ProgramFileHeader h = ReadProgramFileHeader(chosen_.header());
    lblName = h.name;
    lblVersion = h.version.trimmed().isEmpty() ? GetLangText(9183) : h.version;
    lblDate = h.date.trimmed().isEmpty() ? GetLangText(9183) : h.date;
    StartMessage = MakeStartMessage(BoardKind, UploadMode, h, fileName,
                                    static_cast<uint32_t>(qBound<qint64>(0, UploadFileSize, kLargestProgramFile)));
}

ChosenFile::Step FileUploadSession::readStep(qint64 size, bool cancellable, bool &shown)
{
    if (size <= kShowReadFrom)
        return {};
    return [this, cancellable, &shown](qint64 done, qint64 total) {
        UploadProgress &p = progress ? *progress : noProgress_;
        if (!shown) {
            shown = true;
            showProgress(GetLangText(kReadingText), GetLangText(343));
            p.setMax(100);
            p.allowCancel(cancellable);
        }
        p.setValue(total > 0 ? int(done * 100 / total) : 100);
        clock().letEventsRun();
        return !(cancellable && p.cancelRequested());
    };
}

void FileUploadSession::endRead(bool shown)
{
    if (!shown)
        return;
    (progress ? progress : &noProgress_)->allowCancel(false);
    hideProgress();
}

ChosenFile::Outcome FileUploadSession::checkChosenFile(bool cancellable)
{
    bool shown = false;
    const ChosenFile::Outcome o = chosen_.check(readStep(chosen_.size(), cancellable, shown));
    // A read within the run leaves the progress window to the run.
    if (cancellable)
        endRead(shown);
    return o;
}

bool FileUploadSession::UploadModeMenuOffered() const
{
    return ModelKind == Model100 && (RestartOffered || FileListMode == 0);
}

void FileUploadSession::failureEnding()
{
    hideProgress();
    error(2155, 2156);
    UploadMode = ModeUploadOnly;
    if (app::state().OnLine)
        link::EnableLockOutTimer(true);
}

void FileUploadSession::logOutMainLink()
{
    app::State &st = app::state();
    link::LinkMessage message;
    if (st.OldProtocol)
        link::MakeRequestHeader(message, link::MsgSystem, 0, 0, link::CtlMore);
    else
        link::MakeRequestHeader(message, link::MsgSystem, 1, 0, link::CtlLast);
    message[2] &= 0xF0;
    link::LinkContext &ctx = link::linkContext();
    if (st.LinkKind == 2) {
        if (st.OnLine && ctx.lan().IsConnected()) {
            ctx.lan().cltSocket().write(link::ToBytes(message));
            ctx.lan().cltSocket().flush();
        }
    } else {
        ctx.transport().TxMsgToSystem(message, link::kMessageSize);
    }
}

UploadEnd FileUploadSession::Upload()
{
    if (const auto refused = RefuseUpload())
        return *refused;
    return SendUpload();
}

std::optional<UploadEnd> FileUploadSession::RefuseUpload()
{
    // A refused upload lets go of the file at once; one that goes on keeps
    // the handle its check opened for the run.
    std::optional<UploadEnd> refused = refusal();
    if (refused)
        chosen_.release();
    return refused;
}

UploadEnd FileUploadSession::SendUpload()
{
    const UploadEnd end = run();
    chosen_.release();
    return end;
}

std::optional<UploadEnd> FileUploadSession::refusal()
{
    if (lblPath.trimmed().isEmpty()) {
        error(2153, 2154);
        failureEnding();
        return UploadEnd::NotStarted;
    }
    // A file that is missing, a folder or empty is refused for what it is,
    // before its (absent) header is taken for another model's.
    if (const int why = UnusableFileText(lblPath.trimmed())) {
        error(why, 2154);
        return UploadEnd::Refused;
    }
    // A file the link in force cannot carry is refused on its length as
    // chosen, before it is read again.
    if (const int text = LinkLimitText(chosen_.size(), QFileInfo(chosen_.path()).fileName(), lanLink())) {
        error(text, 2154);
        return UploadEnd::Refused;
    }
    // The labels, the model check below and the start message describe the
    // file as read at Open.  A file that no longer holds it (other bytes,
    // another length, another file in its place) is opened again first; one
    // that can no longer be read is refused for that; a read cancelled
    // sends nothing and says nothing.
    switch (const ChosenFile::Outcome o = checkChosenFile(true)) {
    case ChosenFile::Outcome::Same:
        break;
    case ChosenFile::Outcome::Cancelled:
        return UploadEnd::Refused;
    default:
        error(OutcomeText(o), 2154);
        return UploadEnd::Refused;
    }
    const QString model = lblName.trimmed().left(10);
    if (model != QLatin1String("Zentra xxx")) {
        if (ModelKind == Model100 && model != QLatin1String("Zentra 100")) {
            info(GetLangText(9171), 2024);
            return UploadEnd::Refused;
        }
        if (ModelKind == Model500 && model != QLatin1String("Zentra 500")) {
            info(GetLangText(2169), 2024);
            return UploadEnd::Refused;
        }
    }
    // A file whose header names no board would go to whichever board was
    // chosen before: refuse it before anything is sent.
    if (!fileBoard) {
        info(GetLangText(2168), 2024);
        return UploadEnd::Refused;
    }
    return std::nullopt;
}

UploadEnd FileUploadSession::run()
{
    const app::State &st = app::state();
    sentBlocks.clear();
    transferSeconds = writeSeconds = 0;
    if (!ensureChannel()) {
        failureEnding();
        return UploadEnd::NotStarted;
    }
    // Every run passes here before anything is sent: a file the channel's
    // link cannot carry never starts (the link may have changed since the
    // file was chosen and checked).
    if (const int text = LinkLimitText(chosen_.size(), QFileInfo(chosen_.path()).fileName(), channel_->isLan())) {
        error(text, 2154);
        return UploadEnd::Refused;
    }

    showProgress(GetLangText(341), GetLangText(343));
    link::EnableLockOutTimer(false);
    if (ModelKind != Model100)
        UploadMode = ModeUploadOnly;
    StartMessage[2] = char(BoardKind);
    StartMessage[3] = char(UploadMode);

    std::optional<QByteArray> reply;
    if (channel_->isLan()) {
        if (FileListMode == 0) {
            if (st.IpAddress.trimmed().isEmpty()) {
                hideProgress();
                error(2150, 2024);
                failureEnding();
                return UploadEnd::NotStarted;
            }
            if (!channel_->connectTo(st.IpAddress.trimmed(), filePort, times.connectMs)) {
                failureEnding();
                return UploadEnd::NotStarted;
            }
        }
        channel_->clearReplies();
        if (!channel_->isOpen() || !channel_->send(StartMessage)) {
            failureEnding();
            return UploadEnd::NotStarted;
        }
        if (FileUploadOnLine)
            reply = channel_->await(ReplyKind::Short, times.startReplyMs);
        else
            clock().letEventsRun();
    } else {
        if (!channel_->send(StartMessage)) {
            failureEnding();
            return UploadEnd::NotStarted;
        }
        // The serial wait is bounded like the LAN one.
        reply = channel_->await(ReplyKind::Short, times.startReplyMs);
    }
    const bool startAccepted = channel_->isLan() && !FileUploadOnLine ? true : reply && ReplyAccepted(*reply);
    if (!startAccepted) {
        failureEnding();
        return UploadEnd::NotStarted;
    }

    logOutMainLink();

    const qint64 transferStart = clock().now();
    const bool sent = UploadToSystemForProgFile();
    const qint64 transferEnd = clock().now();
    transferSeconds = int((transferEnd - transferStart) / 1000);
    if (!sent) {
        // The exchange hears at once that the transfer is over, as when the
        // connection is lost, rather than waiting on a connection left open
        // while the message waits for the user.
        channel_->close();
        hideProgress();
        error(fileStopText_ ? fileStopText_ : 2155, 2156);
    } else if (FileListMode == 1) {
        const qint64 writeStart = clock().now();
        ShowFileWriteProgress(std::exchange(lastBlockProgress_, std::nullopt));
        writeSeconds = int((clock().now() - writeStart) / 1000);
    } else {
        std::optional<QByteArray> first = std::exchange(lastBlockProgress_, std::nullopt);
        if (!first && FileUploadOnLine)
            first = channel_->await(ReplyKind::Progress, times.firstWriteReplyMs, false);
        if (first || channel_->writeProgressSeen()) {
            ShowFileWriteProgress(first);
        } else {
            hideProgress();
            info(GetLangText(2159), 2160);
        }
    }
    if (FileListMode == 1)
        showElapsed();
    channel_->close();
    if (app::state().OnLine) {
        if (app::MainWindowApi *w = app::mainWindow())
            w->SetMainMode(app::ModeFileClosed);
    }
    return UploadEnd::Ended;
}

bool FileUploadSession::UploadToSystemForProgFile()
{
    int pause = times.onLinePauseMs;
    if (!FileUploadOnLine) {
        const auto answer = dialogs::service().input(QStringLiteral("Input Delay Time ( 0 ~ 255 )"),
                                                      QStringLiteral("Input Delay Time"), QStringLiteral("40"));
        pause = CheckNumber(answer.value_or(QString()));
    }
    fileStopText_ = 0;
    lastBlockProgress_.reset();
    // The file goes as it was read at Open, as the start message announced
    // it.  Each piece is read from disk when it is due and sent only when it
    // matches its digest; before each block the file is looked at again, and
    // the whole file is read once more after the last: the file must go on holding
    // what was chosen until the exchange has taken the last block.  Changed
    // or unreadable before the first block, nothing is sent; during the
    // transfer, the transfer stops; either way the run never says the file
    // was written.
    auto stopped = [this](ChosenFile::Outcome o) {
        fileStopText_ = OutcomeText(o);
        if (!fileStopText_)
            fileStopText_ = kFileChangedText;
        return false;
    };
    const qint64 length = chosen_.size();
    const int blockSize = channel_->isLan() ? kLanBlockSize : kSerialBlockSize;
    const int count = BlockCount(length, blockSize);
    UploadProgress &p = progress ? *progress : noProgress_;
    p.setMax(count);
    link::EnableLockOutTimer(false);
    channel_->clearReplies();
    const QString sending = GetLangText(9184);
    showProgress(sending + QStringLiteral("    [0/") + QString::number(length) + QLatin1Char(']'), GetLangText(343));

    QByteArray piece;             // the piece the blocks are cut from, as chosen
    qint64 pieceIndex = -1;
    qint64 sentBytes = 0;
    for (int number = 1; number <= count; ++number) {
        const BlockSpan span = BlockAt(length, blockSize, number);
        QByteArray data;
        // A block lies in one piece or spans two (serial blocks of 240
        // bytes): its bytes are gathered from the pieces as chosen.
        for (qint64 at = span.offset; at < span.offset + span.length;) {
            const qint64 index = at / ChosenFile::kPieceSize;
            if (index != pieceIndex) {
                if (const auto o = chosen_.readPiece(index, piece); o != ChosenFile::Outcome::Same)
                    return stopped(o);
                pieceIndex = index;
            }
            const qint64 inPiece = at - index * ChosenFile::kPieceSize;
            const qint64 take = qMin<qint64>(span.offset + span.length - at, piece.size() - inPiece);
            data.append(QByteArrayView(piece).sliced(inPiece, take));
            at += take;
        }
        // Just before the block goes, the path must still name the file the
        // piece was read from, unchanged since (a look at its status; a
        // file written or put in its place since is compared again).
        if (const auto o = chosen_.stillHolds(pieceIndex); o != ChosenFile::Outcome::Same)
            return stopped(o);
        sentBytes += data.size();
        p.setLine(sending + QStringLiteral("    [") + QString::number(sentBytes) + QLatin1Char('/')
                  + QString::number(length) + QLatin1Char(']'));
        p.setValue(number);
        if (channel_->isLan()) {
            // A lost connection is said once, after it is closed; an
            // exchange that stopped taking the file is named as such.
            if (!channel_->isOpen() || !channel_->send(data)) {
                if (channel_->stalled())
                    fileStopText_ = kExchangeStoppedText;
                return false;
            }
        } else {
            if (!channel_->send(MakeSerialDataBlock(BoardKind, uint16_t(number), data, span.last)))
                return false;
        }
        sentBlocks.append(data.size());
        if (span.last && !channel_->isLan())
            break;
        if (pause > 0)
            clock().sleep(pause);
        // No reply is awaited between blocks: what is pending runs, and the
        // next block follows at once.
        clock().letEventsRun();
    }
    p.setValue(count);
    piece = QByteArray();
    // On the LAN the last blocks may still wait for the exchange: the
    // answer to the last block is awaited once it has taken them all, as
    // slowly as it takes them.
    if (!channel_->drain()) {
        fileStopText_ = kExchangeStoppedText;
        return false;
    }
    if (!FileUploadOnLine) {
        const auto o = checkChosenFile(false);
        return o == ChosenFile::Outcome::Same || stopped(o);
    }
    // The exchange answers the last block with a short reply, or at once
    // with its write progress: that ends the wait as well, and is the first
    // report the run then shows.
    auto reply =
        channel_->awaitEither(ReplyKind::Short, ReplyKind::Progress, (times.writeWaitSeconds + 1) * 1000, false);
    if (const auto o = checkChosenFile(false); o != ChosenFile::Outcome::Same)
        return stopped(o);
    if (reply && reply->kind == ReplyKind::Progress) {
        lastBlockProgress_ = std::move(reply->bytes);
        return true;
    }
    return reply && ReplyAccepted(reply->bytes);
}

void FileUploadSession::ShowFileWriteProgress(std::optional<QByteArray> first)
{
    UploadProgress &p = progress ? *progress : noProgress_;
    const QString writing = GetLangText(9172);
    const QString size = QString::number(UploadFileSize);
    showProgress(writing + QStringLiteral("     [0/") + size + QLatin1Char(']'), GetLangText(343));
    // The bar follows the bytes written on the scale of the blocks sent
    // (the check of the whole file after the last block may have left it
    // on another).
    const int max = BlockCount(UploadFileSize, channel_->isLan() ? kLanBlockSize : kSerialBlockSize);
    p.setMax(max);
    p.setValue(0);
    for (;;) {
        std::optional<QByteArray> reply = first;
        first.reset();
        if (!reply)
            reply = channel_->await(ReplyKind::Progress, (times.writeWaitSeconds + 1) * 1000, false);
        if (!reply || (reply->size() < kProgressEntrySize && !ReplyAccepted(*reply))) {
            hideProgress();
            error(2155, 2156);
            return;
        }
        for (const WriteProgress &w : ParseWriteProgress(*reply)) {
            if (w.status == kWriteFinished) {
                p.setValue(max);
                hideProgress();
                info(GetLangText(2159), 2160);
                return;
            }
            if (w.status <= kLastWriteError) {
                hideProgress();
                info(WriteErrorText(w.status), 2160);
                return;
            }
            if (w.written < UploadFileSize) {
                p.setLine(writing + QStringLiteral("     [") + QString::number(w.written) + QLatin1Char('/') + size
                          + QLatin1Char(']'));
                // The share written; a file of no bytes has nothing to share.
                p.setValue(UploadFileSize > 0 ? int(qint64(max) * w.written / UploadFileSize) : 0);
            }
        }
    }
}

void FileUploadSession::showElapsed()
{
    const QString text = QStringLiteral("Elapsed time for file transmission  [ ") + QString::number(transferSeconds / 60)
                         + QStringLiteral(" : ") + QString::number(transferSeconds % 60) + QStringLiteral(" ]\n")
                         + QStringLiteral("Elapsed time for file writting [ ") + QString::number(writeSeconds / 60)
                         + QStringLiteral(" : ") + QString::number(writeSeconds % 60) + QStringLiteral(" ]");
    info(text, 2261);
}

} // namespace dravin::fileupload
