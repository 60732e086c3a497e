#include "core/toolkittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>

namespace dravin::app {

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString LocaleNameOf(uint8_t langIndex)
{
    static const std::array<const char *, 11> names = {"en", "ko", "de", "pt", "nb", "da",
                                                       "nl", "it", "es", "sv", "ru"};
    return QString::fromLatin1(langIndex < names.size() ? names[langIndex] : "en");
}

bool InstallToolkitTranslation(uint8_t langIndex)
{
    std::unique_ptr<QTranslator> &current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString locale = LocaleNameOf(langIndex);
    if (locale == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    // "qt_<locale>.qm" gathers the translations of every Qt module.
    if (!translator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    current = std::move(translator);
    return true;
}

} // namespace dravin::app
