// A file written under a name the user gave: into a new file beside the
// name, in the name's own folder, that takes the name by one rename when it
// is whole.  Whatever stood under the name (a file, a link) is replaced,
// never written into: a link gives way to the new file, and the file it led
// to stays as it was.  (QSaveFile follows a link and replaces the file it
// leads to, in that file's folder.)  A crash leaves the old file whole and,
// at worst, the new one's part under a name of its own, which carries the
// host and the process that wrote it (RemoveStaleParts).
#pragma once

#include <QFile>
#include <QString>

#include <functional>

namespace dravin::system {

class ReplacingFile : public QFile {
public:
    // Who writes the folder out after the rename onto the name.
    enum class FolderSync {
        AfterRename,   // commit() does
        ByCaller,      // a staged file the caller renames again at once, and
                       // writes the folder out after that rename itself
    };

    // `path` is the name the file takes, exactly as given.
    explicit ReplacingFile(const QString &path);
    // A file not committed is removed.
    ~ReplacingFile() override;

    // Makes the new file beside the name (write only), with the mode of
    // the plain file it replaces from the start (a new name: the mode of
    // any new file), so that no one may read it while it is written who
    // may not read the file it replaces.  The parts a writer that has
    // ended left in that folder go first (RemoveStaleParts).  False, with
    // the system's reason in errorString(), when it cannot be made.
    bool open(OpenMode mode) override;
    // For a file written under a name of its own that is then put in the
    // place of `path` (a staged copy): the part takes the mode of the plain
    // file at `path` from the start, as open() gives it the mode of the file
    // it replaces, with the permission bits `added` (the user's right to
    // write the file it becomes).  Called before open().
    void takeModeOf(const QString &path, int added = 0)
    {
        modeOf_ = path;
        modeAdded_ = added;
    }
    // Writes the file to the disk and gives it the name: one rename over
    // what stood there, then the folder written out.  A plain file
    // replaced passes its permissions on.  False (the name keeps what it
    // held) when anything failed, a write before it included, with the
    // system's reason in errorString() (a full disk says so).
    bool commit(FolderSync folder = FolderSync::AfterRename);
    // Removes the new file; the name keeps what it held.
    void cancelWriting();

    // The name the file takes.
    const QString &finalName() const { return final_; }
    // The part's name while it is written.
    QString fileName() const override { return part_.isEmpty() ? QFile::fileName() : part_; }

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool fail(int error);

    QString final_;
    QString part_;
    QString modeOf_;
    int modeAdded_ = 0;
    int writeError_ = 0;   // the system's error of the first write that failed
};

// This host, in a form fit for a file name (8 hex digits).
const QString &HostTag();
// This host and this process, "<host>-<process>", as the names of the
// files the tool writes beside others carry them.
QString OwnerTag();
// True when process `pid` of this host is running, or cannot be asked about
// (so that its files are kept).
bool ProcessRunning(qint64 pid);

// Removes from `folder` the parts ReplacingFile made there whose process,
// on this host, has ended: only plain files named exactly as ReplacingFile
// names them (".dravin-<host>-<process>-<8 digits>.part").  A part of a
// writer still running, of another host, or any other file is kept.
// Returns how many went.
int RemoveStaleParts(const QString &folder);

// A name for a new part in `folder`, of the form RemoveStaleParts knows, so
// that what a writer killed while writing it left goes; the caller makes it
// with O_EXCL and takes another name when one of that name stands.
QString PartPathIn(const QString &folder);

// The system's own words for the error `error` (errno), never empty.
QString SystemErrorText(int error);

// For tests: called with the part's path once it is made, and again just
// before it takes the final name.
void SetPartHook(std::function<void(const QString &part)> hook);
// Calls that hook for a part that a writer of its own made (PartPathIn),
// once it is made.
void PartMade(const QString &part);
// For tests: called with the part's path once its bytes are written to the
// disk, before it takes the final name.
void SetPartSyncHook(std::function<void(const QString &part)> hook);

// Writes to the disk the folder of `path`, whose entries a rename changed,
// so that the new name survives a power loss.  False when the folder could
// not be written out (the rename stands either way).
bool SyncFolderOf(const QString &path);
// For tests: called with the folder (absolute) each time SyncFolderOf runs.
void SetFolderSyncHook(std::function<void(const QString &folder)> hook);

} // namespace dravin::system
