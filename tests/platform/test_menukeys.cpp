// Access keys of menu entries: the key a caption gives, and the keys handed
// to the captions of a menu that have none.
#include "widgets/menukeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <gtest/gtest.h>

using dravin::widgets::AccessKeyOf;
using dravin::widgets::SharedKeys;
using dravin::widgets::WithAccessKeys;

namespace {

TEST(MenuKeys, TheKeyOfACaption)
{
    const struct {
        const char *caption;
        QChar key;
    } cases[] = {
        {"&File", u'F'},
        {"Comm&Setup", u'S'},
        {"Close A&ll", u'L'},
        {"Port && Device &Map", u'M'},   // "&&" shows an ampersand
        {"Port && Device Map", QChar()},
        {"Tables", QChar()},
        {"trailing &", QChar()},
        {"", QChar()},
    };
    for (const auto &c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(AccessKeyOf(caption), c.key) << c.caption;
        // Read as the menus read it.
        const QKeySequence qt = QKeySequence::mnemonic(caption);
        EXPECT_EQ(qt.isEmpty(), c.key.isNull()) << c.caption;
    }
    EXPECT_EQ(AccessKeyOf(QStringLiteral("파일(&f)")), QChar(u'F'));
}

TEST(MenuKeys, CaptionsWithoutAKeyOfTheirOwnGetAFreeOne)
{
    const struct {
        const char *what;
        QStringList in;
        QStringList out;
        SharedKeys shared = SharedKeys::Kept;
    } cases[] = {
        {"keys kept as they are, shared ones too",
         {"&Mode : On-Line", "&Mode : Off-Line", "Comm&Setup"},
         {"&Mode : On-Line", "&Mode : Off-Line", "Comm&Setup"}},
        {"the first letter not taken, in menu order",
         {"English", "Korean", "Danish", "Dutch", "Spanish", "Swedish"},
         {"&English", "&Korean", "&Danish", "D&utch", "&Spanish", "S&wedish"}},
        {"the keys of the keyed captions are taken first, whatever the case",
         {"Tables", "&Trunk Reports", "&extension Reports"},
         {"T&ables", "&Trunk Reports", "&extension Reports"}},
        {"an ampersand shown is no key and takes none",
         {"A && B", "&Apple"},
         {"A && &B", "&Apple"}},
        {"numbers: the tenth its 0, the eleventh a letter of its title",
         {"&Cascade", "1 Alpha", "2 Beta", "10 Gamma", "11 Acorn"},
         {"&Cascade", "&1 Alpha", "&2 Beta", "1&0 Gamma", "11 &Acorn"}},
        {"Hangul takes the Korean form, before a closing \"...\"",
         {"국선 보고서(&T)", "테이블", "새로 만들기...", "Dravin 정보"},
         {"국선 보고서(&T)", "테이블(&A)", "새로 만들기(&B)...", "&Dravin 정보"}},
        {"a caption whose letters are all taken",
         {"&A", "&B", "AB"},
         {"&A", "&B", "AB(&C)"}},
        {"shared keys replaced after the first, a free letter each",
         {"&Ripristina", "&Sposta", "Dimen&sione", "Mi&nimizza", "Ma&ssimizza", "&Chiudi"},
         {"&Ripristina", "&Sposta", "&Dimensione", "Mi&nimizza", "&Massimizza", "&Chiudi"},
         SharedKeys::Replaced},
        {"a shared key in parentheses goes whole",
         {"이동(&M)", "크기 조정(&M)...", "&Mode"},
         {"이동(&M)", "크기 조정(&A)...", "M&ode"},
         SharedKeys::Replaced},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList out = WithAccessKeys(c.in, c.shared);
        EXPECT_EQ(out, c.out) << out.join(u'|').toStdString();
    }
}

// Each entry of a menu and of its submenus ends with a key of its own.
TEST(MenuKeys, EveryEntryOfAMenuAndItsSubmenusGetsAKeyOfItsOwn)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Open"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Options"));
    QMenu *sub = menu.addMenu(QStringLiteral("Languages"));
    for (const char *name : {"English", "Korean", "Kurdish"})
        sub->addAction(QString::fromLatin1(name));
    dravin::widgets::GiveAccessKeys(&menu);
    QStringList texts;
    for (QAction *a : menu.actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Open", "O&ptions", "&Languages"}));
    EXPECT_EQ(sub->title(), QStringLiteral("&Languages"));
    QStringList languages;
    for (QAction *a : sub->actions())
        languages << a->text();
    EXPECT_EQ(languages, (QStringList{"&English", "&Korean", "K&urdish"}));
}

} // namespace
