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

// The start message gives the file's length in 32 bits: a longer file cannot
// be announced, and is not read whole.
constexpr qint64 kLargestProgramFile = 0xFFFFFFFF;

// Why the file at `path` cannot be uploaded whatever its contents: it is
// missing, a folder, or empty; 0 when it is none of these.
int UnusableFileText(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return kFileIsFolderText;
    if (!info.exists())
        return kFileMissingText;
    if (info.size() == 0)
        return kFileEmptyText;
    return 0;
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

void FileUploadSession::OpenFile(const QString &path)
{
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
}

void FileUploadSession::FetchUploadFile(const QString &fileName)
{
    // The file is read whole, once: the header shown, the model check and
    // the start message are taken from the same bytes that the transfer
    // sends, whatever happens to the file on disk meanwhile.
    chosenBytes_.reset();
    UploadFileSize = 0;
    QByteArray head;
    QFile file(lblPath.trimmed());
    if (file.open(QIODevice::ReadOnly)) {
        UploadFileSize = file.size();
        const QByteArray bytes = file.read(UploadFileSize <= kLargestProgramFile ? UploadFileSize : kProgramHeaderSize);
        head = bytes.left(kProgramHeaderSize);
        if (bytes.size() == UploadFileSize)
            chosenBytes_ = bytes;
    }
    const ProgramFileHeader h = ReadProgramFileHeader(head);
    lblName = h.name;
    lblVersion = h.version.trimmed().isEmpty() ? GetLangText(9183) : h.version;
    lblDate = h.date.trimmed().isEmpty() ? GetLangText(9183) : h.date;
    StartMessage = MakeStartMessage(BoardKind, UploadMode, h, fileName,
                                    static_cast<uint32_t>(qBound<qint64>(0, UploadFileSize, 0xFFFFFFFF)));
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
    // The labels, the model check below and the start message describe the
    // bytes read at Open.  A file that no longer holds them (other bytes,
    // another length, another file in its place) is opened again first.
    if (!fileAsChosen()) {
        error(kFileChangedText, 2154);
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

UploadEnd FileUploadSession::SendUpload()
{
    const app::State &st = app::state();
    sentBlocks.clear();
    transferSeconds = writeSeconds = 0;
    if (!ensureChannel()) {
        failureEnding();
        return UploadEnd::NotStarted;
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
        hideProgress();
        error(fileChanged_ ? kFileChangedText : 2155, 2156);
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
    fileChanged_ = false;
    lastBlockProgress_.reset();
    // The bytes read at Open go, as the start message announced them.  The
    // file on disk must go on holding them until the exchange has taken the
    // last block: changed before the first block, nothing is sent; changed
    // during the transfer, the transfer stops; either way the run never
    // says the file was written.
    auto changed = [this] {
        fileChanged_ = true;
        return false;
    };
    if (!fileAsChosen())
        return changed();
    const QByteArray &bytes = *chosenBytes_;
    const qint64 length = bytes.size();
    const int blockSize = channel_->isLan() ? kLanBlockSize : kSerialBlockSize;
    const int count = BlockCount(length, blockSize);
    UploadProgress &p = progress ? *progress : noProgress_;
    p.setMax(count);
    link::EnableLockOutTimer(false);
    channel_->clearReplies();
    const QString sending = GetLangText(9184);
    showProgress(sending + QStringLiteral("    [0/") + QString::number(length) + QLatin1Char(']'), GetLangText(343));

    qint64 sentBytes = 0;
    for (int number = 1; number <= count; ++number) {
        const BlockSpan span = BlockAt(length, blockSize, number);
        if (!fileAsChosen(span.offset, span.length))
            return changed();
        const QByteArray data = bytes.mid(span.offset, span.length);
        sentBytes += data.size();
        p.setLine(sending + QStringLiteral("    [") + QString::number(sentBytes) + QLatin1Char('/')
                  + QString::number(length) + QLatin1Char(']'));
        p.setValue(number);
        if (channel_->isLan()) {
            if (!channel_->isOpen() || !channel_->send(data)) {
                error(2155, 2156);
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
    if (!FileUploadOnLine)
        return fileAsChosen() || changed();
    // The exchange answers the last block with a short reply, or at once
    // with its write progress: that ends the wait as well, and is the first
    // report the run then shows.
    auto reply =
        channel_->awaitEither(ReplyKind::Short, ReplyKind::Progress, (times.writeWaitSeconds + 1) * 1000, false);
    if (!fileAsChosen())
        return changed();
    if (reply && reply->kind == ReplyKind::Progress) {
        lastBlockProgress_ = std::move(reply->bytes);
        return true;
    }
    return reply && ReplyAccepted(reply->bytes);
}

bool FileUploadSession::fileAsChosen(qint64 from, qint64 length) const
{
    if (!chosenBytes_)
        return false;
    // Opened afresh by its path each time, so that another file put in its
    // place is read, not the one opened before.
    QFile file(lblPath.trimmed());
    if (!file.open(QIODevice::ReadOnly) || file.size() != chosenBytes_->size() || !file.seek(from))
        return false;
    constexpr qint64 kPiece = 64 * 1024;
    for (qint64 at = from; at < from + length;) {
        const QByteArray piece = file.read(qMin(kPiece, from + length - at));
        if (piece.isEmpty() || QByteArrayView(*chosenBytes_).sliced(at, piece.size()) != piece)
            return false;
        at += piece.size();
    }
    return true;
}

bool FileUploadSession::fileAsChosen() const { return chosenBytes_ && fileAsChosen(0, chosenBytes_->size()); }

void FileUploadSession::ShowFileWriteProgress(std::optional<QByteArray> first)
{
    UploadProgress &p = progress ? *progress : noProgress_;
    const QString writing = GetLangText(9172);
    const QString size = QString::number(UploadFileSize);
    showProgress(writing + QStringLiteral("     [0/") + size + QLatin1Char(']'), GetLangText(343));
    p.setValue(0);
    const int max = BlockCount(UploadFileSize, channel_->isLan() ? kLanBlockSize : kSerialBlockSize);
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
