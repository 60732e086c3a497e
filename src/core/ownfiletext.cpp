#include "core/ownfiletext.h"

#include "core/language.h"

#include <QDir>

namespace dravin::app {

QString OwnFileNotWrittenText(const QString &path, const QString &why)
{
    return GetLangText(32381) + u'\n' + QDir::toNativeSeparators(path) + u'\n' + why;
}

} // namespace dravin::app
