#include "platform/system/wholefile.h"

#include "platform/system/replacefile.h"

namespace dravin::system {

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why)
{
    ReplacingFile file(path);
    const auto failed = [&] {
        if (why)
            *why = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (file.write(bytes) != bytes.size())
        return failed();
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace dravin::system
