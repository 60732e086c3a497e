// A file the tool writes whole under a name of its own (its logs and
// reports): through ReplacingFile, so that what stood under the name, a
// link included, is replaced by one rename and never written into, and a
// failed write leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace dravin::system {

// Writes `bytes` as the whole of the file at `path`.  False, with the
// system's reason in `why` when given, when the file could not be written;
// `path` then keeps what it held.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

} // namespace dravin::system
