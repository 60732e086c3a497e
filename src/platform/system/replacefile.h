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
    // `path` is the name the file takes, exactly as given.
    explicit ReplacingFile(const QString &path);
    // A file not committed is removed.
    ~ReplacingFile() override;

    // Makes the new file beside the name (write only); false, with the
    // reason in errorString(), when it cannot be made.
    bool open(OpenMode mode) override;
    // Writes the file to the disk and gives it the name: one rename over
    // what stood there.  A plain file replaced passes its permissions on.
    // False (the name keeps what it held) when anything failed.
    bool commit();
    // Removes the new file; the name keeps what it held.
    void cancelWriting();

    // The name the file takes.
    const QString &finalName() const { return final_; }

private:
    QString final_;
    QString part_;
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

// Writes to the disk the folder of `path`, whose entries a rename changed,
// so that the new name survives a power loss.  False when the folder could
// not be written out (the rename stands either way).
bool SyncFolderOf(const QString &path);
// For tests: called with the folder (absolute) each time SyncFolderOf runs.
void SetFolderSyncHook(std::function<void(const QString &folder)> hook);

} // namespace dravin::system
