// The sheets in every language the menu offers: every header a sheet window
// shows (its fixed cells and its selectors' captions) is in the language
// wherever the language's translations have a text of their own for it.
#include "sheetwindow_site.h"

#include "core/language.h"
#include "platform/db/dbtext.h"
#include "widgets/gridview.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using sheet::frmChild;

namespace {

// What a sheet window shows as headers: "row,col" or the selector's name,
// with its text.
using Headers = QList<std::pair<QString, QString>>;

Headers headersOf(const frmChild &w)
{
    Headers out;
    for (const grid::GridView *view : {w.grdForm, w.grdToll}) {
        if (!view->isVisibleTo(&w))
            continue;
        const grid::SheetGrid &g = *view->grid();
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.cols(); ++c)
                if (g.isFixedCell(r, c) && !g.textMatrix(r, c).trimmed().isEmpty())
                    out.append({QStringLiteral("%1 %2,%3").arg(view->objectName()).arg(r).arg(c), g.textMatrix(r, c)});
    }
    for (const QLabel *label : {w.lblTenant, w.lblGroup})
        if (label->isVisibleTo(&w))
            out.append({label->objectName(), label->text()});
    return out;
}

// The language index whose texts sit in lang_table's column `column`.
int indexOfColumn(const QString &column)
{
    for (int i = 1; i <= 10; ++i)
        if (app::LanguageColumn(i) == column)
            return i;
    return -1;
}

} // namespace

TEST(SheetLanguages, NoHeaderShowsInEnglishWhereTheLanguageHasItsOwnText)
{
    SheetWindowSite site;
    QStringList ports;
    for (int port = 0; port < 8; ++port)
        ports << QStringLiteral("%1|59|%2|\\N").arg(port).arg(2000 + port);
    AddRows(site.program(), QStringLiteral("724"), ports.join(u'\n'));
    QList<int16_t> programs;
    for (const app::MmcListEntry &e : site.st->MmcList)
        if (!programs.contains(e.mmc_no))
            programs << e.mmc_no;

    // Every sheet's headers in English first.
    QHash<int16_t, Headers> english;
    for (int16_t p : programs) {
        site.open(p);
        if (frmChild *w = site.windowOf(p)) {
            english.insert(p, headersOf(*w));
            w->closeWithoutQuestion();
        }
        SheetWindowSite::settle();
    }
    ASSERT_GT(english.size(), 200);

    const QDir translations(QStringLiteral(DRAVIN_SOURCE_DIR "/data/translations"));
    const QHash<QString, QString> neutral = db::readTranslations(translations.filePath(QStringLiteral("neutral.txt")));
    int languages = 0;
    for (const db::TranslatedLanguage &lang : db::translatedLanguages()) {
        const int index = indexOfColumn(QString::fromLatin1(lang.langColumn));
        ASSERT_GT(index, 0) << lang.file;
        if (!app::LanguageComplete(*site.st->LangDb, site.layout(), index))
            continue;
        ++languages;
        SCOPED_TRACE(lang.file);
        QHash<QString, QString> own = neutral;
        own.insert(db::readTranslations(translations.filePath(QString::fromLatin1(lang.file) + QStringLiteral(".txt"))));
        site.st->LangIndex = static_cast<uint8_t>(index);
        site.st->ItemTable = app::ItemTableInForce(site.layout(), index);
        site.st->DefaultTable = app::DefaultTableInForce(site.layout(), index);

        QStringList inEnglish;
        for (int16_t p : programs) {
            if (!english.contains(p))
                continue;
            site.open(p);
            frmChild *w = site.windowOf(p);
            ASSERT_NE(w, nullptr) << p;
            const Headers shown = headersOf(*w);
            const Headers &before = english[p];
            for (const auto &header : shown) {
                const auto &where = header.first;
                const auto &text = header.second;
                const auto it = std::find_if(before.begin(), before.end(), [&where](const auto &h) { return h.first == where; });
                if (it == before.end() || it->second != text)
                    continue;
                // Shown as in English: wrong where a line of it has a text of
                // the language's own.
                for (QString line : text.split(u'\n')) {
                    line = line.remove(u'\r').trimmed();
                    const auto t = own.constFind(line);
                    if (t != own.constEnd() && *t != line)
                        inEnglish << QStringLiteral("%1 %2 \"%3\"").arg(p).arg(where, line);
                }
            }
            w->closeWithoutQuestion();
            SheetWindowSite::settle();
        }
        EXPECT_EQ(inEnglish, QStringList{});
    }
    EXPECT_EQ(languages, db::translatedLanguages().size());
}
