// A file written under a name the user gave: into a new file beside the
// name, in the name's own folder, that takes the name by one rename when it
// is whole.  Whatever stood under the name (a file, a link) is replaced,
// never written into: a link gives way to the new file, and the file it led
// to stays as it was.  (QSaveFile follows a link and replaces the file it
// leads to, in that file's folder.)  A crash leaves the old file whole and,
// at worst, the new one's part under a name of its own.
#pragma once

#include <QFile>
#include <QString>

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

} // namespace dravin::system
