#include "core/toolkittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace dravin::app {

namespace {

// The toolkit's texts of one language, from every file the installation
// holds for it.  A language's files are not all of one age: some hold the
// texts of the toolkit as it is (qtbase_<locale>.qm, gathered by the
// catalogue qt_<locale>.qm), others only a whole older translation under
// qt_<locale>.qm, where the standard buttons' texts still stand in the
// context of the button box that then drew them.  A text is looked up in
// every file in turn, and a standard button's text also under that older
// context.
class ToolkitTranslator : public QTranslator {
public:
    bool load(const QString &locale, const QString &folder)
    {
        // The module's own file first: it is the newest where both exist.
        for (const char *prefix : {"qtbase", "qt"}) {
            auto file = std::make_unique<QTranslator>();
            if (file->load(QLocale(locale), QString::fromLatin1(prefix), QStringLiteral("_"), folder)
                && !file->isEmpty())
                files_.push_back(std::move(file));
        }
        return !files_.empty();
    }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        const QString found = lookUp(context, sourceText, disambiguation, n);
        if (!found.isEmpty() || !context)
            return found;
        for (const auto &[now, before] : kEarlierContexts)
            if (qstrcmp(context, now) == 0)
                return lookUp(before, sourceText, disambiguation, n);
        return {};
    }

    bool isEmpty() const override { return files_.empty(); }

private:
    // Contexts whose texts an older translation holds under another name.
    static constexpr std::array<std::pair<const char *, const char *>, 1> kEarlierContexts{{
        {"QPlatformTheme", "QDialogButtonBox"},
    }};

    QString lookUp(const char *context, const char *sourceText, const char *disambiguation, int n) const
    {
        for (const auto &file : files_) {
            const QString text = file->translate(context, sourceText, disambiguation, n);
            if (!text.isEmpty())
                return text;
        }
        return {};
    }

    std::vector<std::unique_ptr<QTranslator>> files_;
};

std::unique_ptr<ToolkitTranslator> &installed()
{
    static std::unique_ptr<ToolkitTranslator> translator;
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
    std::unique_ptr<ToolkitTranslator> &current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString locale = LocaleNameOf(langIndex);
    if (locale == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<ToolkitTranslator>();
    if (!translator->load(locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    current = std::move(translator);
    return true;
}

} // namespace dravin::app
