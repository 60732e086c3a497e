// The program-file upload without its window: the stored-file list, Delete,
// Open and the upload run with its blocks, write progress and result codes.
// The window (frmFileUpload) binds its controls to one session and forwards
// its buttons to it; tests drive a session directly.
//
// Two flags set by the Option menu decide a session: `FileUploadOnLine`
// (the "File Upload" entry: wait for the exchange's replies to the start
// message and the last block, fixed block pause) and `FileListMode` (a
// stored-file list was fetched: follow the write progress and report the
// elapsed times).
#pragma once

#include "fileupload/chosenfile.h"
#include "fileupload/filechannel.h"
#include "fileupload/filemessages.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace dravin::fileupload {

// The progress window as the run drives it: two lines, a bar.  The default
// shows nothing (tests read what was asked of it through a subclass).
class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    virtual void show(const QString &line1, const QString &line2) {}
    virtual void hide() {}
    virtual void setLine(const QString &line1) {}
    virtual void setMax(int max) {}
    virtual void setValue(int value) {}
    // Offers a Cancel button while a long read of the chosen file runs
    // (true) and takes it away again (false).
    virtual void allowCancel(bool allowed) {}
    // Cancel was pressed since it was offered.
    virtual bool cancelRequested() const { return false; }
};

// The lengths of the blocks a run sent, in order, kept as runs of equal
// lengths: all blocks but the last have the link's block length, so what is
// kept stays the same whatever the file's length.
class SentBlocks {
public:
    void clear() { runs_.clear(); }
    void append(int length)
    {
        if (!runs_.isEmpty() && runs_.last().first == length)
            ++runs_.last().second;
        else
            runs_.append({length, 1});
    }
    qsizetype size() const
    {
        qsizetype n = 0;
        for (const auto &r : runs_)
            n += r.second;
        return n;
    }
    bool isEmpty() const { return runs_.isEmpty(); }
    // The same lengths in the same order as `lengths`.
    bool operator==(const QVector<int> &lengths) const
    {
        qsizetype at = 0;
        for (const auto &r : runs_)
            for (qsizetype i = 0; i < r.second; ++i, ++at)
                if (at >= lengths.size() || lengths[at] != r.first)
                    return false;
        return at == lengths.size();
    }

private:
    QVector<std::pair<int, qsizetype>> runs_;
};

// One row of the stored-file list as the window shows it.
struct ListedFile {
    QString name;
    uint32_t size = 0;
    QString date;
    bool marked = false;   // the delete check box
    bool gone = false;     // deleted: hidden, no longer counted
};

// How an Upload ended, for the window.
enum class UploadEnd {
    Refused,        // nothing sent (a check failed); the window stays shown
    NotStarted,     // the run stopped before the transfer; the window may try again
    Ended,          // the transfer ran (successful or not); the window closes
};

// Timers of the run, in milliseconds.
struct UploadTimes {
    int connectMs = 3000;
    int listLanMs = 30000;
    int listSerialMs = 60000;
    int refreshMs = 60000;
    int deleteMs = 60000;
    int startReplyMs = 5000;
    int firstWriteReplyMs = 40000;
    int writeWaitSeconds = 300;
    int onLinePauseMs = 40;
};

class FileUploadSession {
public:
    FileUploadSession(bool fileUploadOnLine, bool fileListMode);
    ~FileUploadSession();

    // Shared state the session reads when it is made: the link kind and the
    // exchange's address; the program-file port (the link's, 5003).
    quint16 filePort;
    UploadTimes times;
    UploadProgress *progress = nullptr;   // nullptr: nothing shown

    bool FileUploadOnLine;
    uint8_t FileListMode;
    uint8_t BoardKind = 0;
    uint8_t UploadMode = ModeUploadOnly;
    uint8_t ModelKind = ModelNone;
    bool RestartOffered = false;
    qint64 UploadFileSize = 0;
    QByteArray StartMessage;

    // The chosen file as the window shows it.
    QString lblPath;
    QString lblName;
    QString lblVersion;
    QString lblDate;
    // The board the chosen file is for; nullopt when its header names none.
    std::optional<uint8_t> fileBoard;
    // The board labels of the processor boards ("KVX"/"ZVX" or "RWQ"/"YWQ").
    QString boardLabel0 = QStringLiteral("KVX");
    QString boardLabel2 = QStringLiteral("ZVX");

    // The stored-file list.
    uint32_t totalSize = 0;
    uint32_t usedSize = 0;
    QVector<ListedFile> rows;
    bool deleteEnabled = false;
    bool deleteColumnHidden = false;
    QByteArray FileRxBuffer;

    // Connects and fetches the list; true when the window may open (a serial
    // list that never completes opens it without a list, FileListMode 0).
    bool RequestFileUploadConnect();
    // Fetches the list again over the existing connection.
    bool RequestFileUploadRefresh();
    // Shows the gathered list (FileRxBuffer) in the rows and labels.
    void DispFileListIntoGrid();
    // Deletes the marked files, keeping at least one main-board file.
    void DeleteMarked();
    // Asks, sends the delete message and updates the list.
    bool RequestFileDelete(const QString &name);

    // The file chosen with Open (full path): reads it through once, keeping
    // its header, length and the digests of its pieces, settles the board
    // and builds the start message.  A file too large to announce, one
    // that cannot be read, or a read cancelled or short of memory is not
    // taken (false; the file chosen before stays, and a refusal says why).
    bool OpenFile(const QString &path);
    void FetchUploadFile(const QString &fileName);
    // The upload-mode menu is offered (model 100 with a restart flag, or
    // outside list mode).
    bool UploadModeMenuOffered() const;
    // The Upload button: its checks, then its run.
    UploadEnd Upload();
    // The checks before anything is sent or hidden: a chosen path, a usable
    // file, the file's model against the exchange's, a board named.  A
    // refusal says why and gives how the button ended; none gives nothing.
    std::optional<UploadEnd> RefuseUpload();
    // The run after the checks: the start message, the transfer, the write
    // progress.
    UploadEnd SendUpload();

    // What the last run measured: whole seconds of the transfer and of the
    // write phase, and the lengths of the blocks sent.
    int transferSeconds = 0;
    int writeSeconds = 0;
    SentBlocks sentBlocks;

    FileChannel *channel() const { return channel_.get(); }
    // Installs the channel the session talks over (tests); by default the
    // session makes one for the link kind in force.
    void setChannel(std::unique_ptr<FileChannel> channel) { channel_ = std::move(channel); }

private:
    std::optional<UploadEnd> refusal();
    UploadEnd run();
    bool ensureChannel();
    // The chosen file goes on the LAN: the channel's link, or the link in
    // force before there is a channel.
    bool lanLink() const;
    bool fetchList(int timeoutMs, bool refresh);
    bool UploadToSystemForProgFile();
    // Reads the whole chosen file again and compares it with what was
    // chosen; a long read shows its progress, and offers Cancel when
    // `cancellable`.
    ChosenFile::Outcome checkChosenFile(bool cancellable);
    // The step of a long read of the chosen file: shows how far it is, lets
    // events run, and asks whether to go on.
    ChosenFile::Step readStep(qint64 size, bool cancellable, bool &shown);
    // After such a read: Cancel taken away and the progress hidden, when
    // it was shown.
    void endRead(bool shown);
    void ShowFileWriteProgress(std::optional<QByteArray> first);
    void failureEnding();
    void logOutMainLink();
    void showElapsed();
    void showProgress(const QString &l1, const QString &l2);
    void hideProgress();

    std::unique_ptr<FileChannel> channel_;
    UploadProgress noProgress_;
    // What is kept of the file chosen with Open: the header shown, the
    // model check and the start message describe it, and the transfer
    // sends each piece only once it is found to hold what was chosen.
    ChosenFile chosen_;
    // Why the transfer stopped for the file itself (it changed or could no
    // longer be read) or because the exchange stopped taking it: the text
    // that says so; 0 when it did not.
    int fileStopText_ = 0;
    // The write progress with which the exchange answered the last block:
    // the first report the run shows.
    std::optional<QByteArray> lastBlockProgress_;
};

// The texts of the write error codes 0 to 8.
QString WriteErrorText(uint8_t code);

} // namespace dravin::fileupload
