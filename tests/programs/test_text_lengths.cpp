// Texts longer than the field of a text cell, whatever characters they hold:
// control characters, tabs and line ends, characters of one byte outside
// ASCII, characters of two bytes under the Korean code page, and mixtures.
// Written whole (Paste and Repeat), or into the open editor (its own paste),
// such a text gets the over-length question, or a refusal where the field
// cannot hold its characters at all; typed key by key, the editor takes no
// key the field has no room for.  Whatever a cell accepts shows what Save
// stores: it reads the same after Save and reopen.
#include "rangetest.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include "core/language.h"
#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dravin;
using namespace dravin::test;

namespace {

// A text cell of a program's sheet and the bytes its field keeps.
struct TextField {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;
    int col;
    int bytes;
    bool oneByteCharacters;   // the field keeps one byte per character
    const char *table;        // emptied before each text, then `rows` added
    const char *rows;
    const char *site = "";    // the site's other rows
    int landsIn = 0;          // the row the text moves up to (0: its own)
};

void PrintTo(const TextField &f, std::ostream *os) { *os << f.name; }

// Two station ports.
const char kPorts[] = "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n";

// How the text reaches the cell.
enum class Way {
    Written,       // whole, as Paste and Repeat write a cell
    IntoEditor,    // whole into the open editor (its own paste), then committed
    Typed,         // key by key through the editor's filter, then committed
};

const char *nameOf(Way w)
{
    switch (w) {
    case Way::Written: return "written";
    case Way::IntoEditor: return "into the editor";
    case Way::Typed: return "typed";
    }
    return "";
}

constexpr int kEnglish = 0;
constexpr int kKorean = 1;   // code page 949: a Hangul syllable takes two bytes

struct Text {
    const char16_t *text;
    int language = kEnglish;
};

const TextField kFields[] = {
    {"8450 row 2", 1, 845, 2, 1, 5, true, "845", ""},
    {"104 name", 38, 104, 1, 2, 11, false, "104", "", kPorts},
    {"714 text", 38, 714, 1, 14, 11, false, "714",
     "append 714\nrows\n0|0|1|11|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|3|Hall|12|5|6|7\nend\n"},
    {"7141 text", 18, 7141, 1, 4, 11, false, "7141", "append 7141\nrows\n0|0|2|700|-32768|137|1|Front\nend\n"},
    {"759 name", 38, 759, 1, 1, 16, false, "759", ""},
    // A name typed below the first empty row moves up to it.
    {"759 name moved up", 38, 759, 3, 1, 16, false, "759",
     "append 759\nrows\n0|Alpha|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0\nend\n", "", 2},
    // A run of one byte a character in a record of settings.
    {"837 text", 38, 837, 1, 1, 14, true, "837", ""},
};

const Text kTexts[] = {
    {u"\u00a7\v\x04\t\rZ\x07"},
    {u"\u00a7\v\x04\t\rZ\x07" u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {u"A\x04" u"BCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {u"ABCD\tEFGH\tIJKLMNOPQRSTUVWXYZ"},
    {u"AB\rCD\nEF\r\nGHIJKLMNOPQRSTUVWXYZ"},
    {u"ABCD                    Z"},
    {u"ABCD\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07\x07"},
    {u"\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7"},
    {u"A\x04" u"B\u00a7"},
    {u"AB\tCD"},
    {u"\uac00\ub098\ub2e4\ub77c\ub9c8\ubc14\uc0ac\uc544\uc790\ucc28\uce74", kKorean},
    {u"A\uac00\ub098\ub2e4\ub77c\ub9c8\ubc14\uc0ac\uc544", kKorean},
    {u"\uac00\t\ub098\x04\ub2e4\r\ub77c\u00a7\ub9c8\ubc14\uc0ac\uc544", kKorean},
    {u"\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7", kKorean},
    {u"\uac00", kKorean},
    // Control characters whose cut ends in a tab.
    {u"\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f\x10\x11\x12\t\x13"},
};

struct ScopedCodePage {
    explicit ScopedCodePage(int language) { codepage::SetLanguage(language); }
    ~ScopedCodePage() { codepage::SetLanguage(kEnglish); }
};

bool oneByteEach(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return codepage::ByteLength(QString(c)) == 1; });
}

bool isQuestion(const QString &message)
{
    return message.startsWith(app::GetLangText(2392)) && message.endsWith(app::GetLangText(2394));
}

// Writes `text` into the cell the way `way` says; the edit's outcome.
sheet::CellTextResult put(SheetSite &site, const TextField &f, Way way, const QString &text)
{
    site.dialogs->messages.clear();
    if (way == Way::Written)
        return TypeIntoCell(site, f.mmc, f.row, f.col, text);
    grid::SheetGrid &g = site.grdForm;
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = f.mmc;
    g.select(f.row, f.col);
    sheet::CellEnterEntry(edit);
    sheet::BeforeCellEdit(edit, f.row, f.col);
    // The filter reads the editor's text as the cell's, no editor being open.
    QString editor;
    if (way == Way::IntoEditor) {
        int paste = 22;   // Ctrl+V
        g.setTextMatrix(f.row, f.col, editor);
        sheet::CellEditKeyPress(edit, f.row, f.col, paste);
        if (paste != 0)
            editor = text;
    } else {
        // The editor inserts the printable characters its filter lets pass;
        // Tab and the line ends steer the editor and reach no filter.
        for (const QChar ch : text) {
            int key = ch.unicode();
            if (key == '\t' || key == '\r' || key == '\n')
                continue;
            g.setTextMatrix(f.row, f.col, editor);
            sheet::CellEditKeyPress(edit, f.row, f.col, key);
            if (key != 0 && QChar(char16_t(key)).isPrint())
                editor.append(QChar(char16_t(key)));
        }
    }
    g.setTextMatrix(f.row, f.col, editor);
    return sheet::AfterEdit(edit, f.row, f.col) ? sheet::CellTextResult::Accepted : sheet::CellTextResult::Refused;
}

void resetTable(SheetSite &site, const TextField &f)
{
    site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(f.table)));
    if (*f.rows)
        LoadSiteText(site, f.rows);
    OpenProgram(site, f.mmc);
}

// One text into one field one way: refused, asked about or taken as the
// field keeps it, and what is taken reads the same after Save and reopen.
void check(SheetSite &site, const TextField &f, Way way, const Text &c)
{
    const ScopedCodePage codePage(c.language);
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(QStringLiteral("%1, %2, \"%3\"")
                     .arg(QLatin1String(f.name), QLatin1String(nameOf(way)),
                          QString::fromLatin1(text.toUtf8().toPercentEncoding()))
                     .toStdString());
    resetTable(site, f);
    grid::SheetGrid &g = site.grdForm;
    const QString before = g.textMatrix(f.row, f.col);

    // What reaches the field: the whole text, or the characters typed.
    QString reaching = text;
    if (way == Way::Typed)
        reaching.removeIf([](QChar ch) { return !ch.isPrint(); });
    const QString t = reaching.trimmed();
    const bool unfit = f.oneByteCharacters && !oneByteEach(t);
    const bool longer = !unfit && way != Way::Typed && codepage::ByteLength(t) > f.bytes;

    if (longer) {
        // Answered No: the edit is refused and the cell shows what it held.
        site.dialogs->answers = {dialogs::Answer::No};
        EXPECT_EQ(put(site, f, way, text), sheet::CellTextResult::Refused);
        ASSERT_FALSE(site.messages().isEmpty());
        EXPECT_TRUE(isQuestion(site.messages().first())) << site.messages().first().toStdString();
        EXPECT_EQ(g.textMatrix(f.row, f.col), before);
        site.dialogs->answers = {dialogs::Answer::Yes, dialogs::Answer::Yes};
    }
    const auto result = put(site, f, way, text);
    const QStringList messages = site.messages();
    if (unfit) {
        EXPECT_EQ(result, sheet::CellTextResult::Refused);
        EXPECT_EQ(messages, QStringList{app::GetLangText(31950)});
        EXPECT_EQ(g.textMatrix(f.row, f.col), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << messages.join(u'\n').toStdString();
    const int at = f.landsIn && !t.isEmpty() ? f.landsIn : f.row;
    const QString shown = g.textMatrix(at, f.col);
    if (longer) {
        ASSERT_FALSE(messages.isEmpty());
        for (const QString &m : messages)
            EXPECT_TRUE(isQuestion(m)) << m.toStdString();
        // The question names the field's length (its own rules may word
        // the number otherwise).
        if (oneByteEach(t)) {
            EXPECT_TRUE(messages.first().contains(QStringLiteral(" %1 ").arg(f.bytes)) ||
                        messages.first() == sheet::OverLengthQuestion(sheet::BracketedLimit(f.bytes)))
                << messages.first().toStdString();
        }
    } else {
        EXPECT_EQ(messages, QStringList{});
    }
    // The cell shows a beginning of the text that the field holds whole.
    EXPECT_EQ(shown.trimmed().isEmpty(), t.isEmpty()) << "shown " << shown.toStdString();
    EXPECT_TRUE(t.startsWith(shown.trimmed())) << "shown " << shown.toStdString();
    EXPECT_LE(codepage::ByteLength(shown.trimmed()), f.bytes);
    if (!longer && way != Way::Typed) {
        EXPECT_EQ(shown.trimmed(), t);
    }
    // It shows at once what the save stores for it, to the last character
    // (a cut that ends in a tab shows without it).
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = f.mmc;
    const auto verdict = sheet::StoreVerdictOfCell(edit, at, f.col, shown);
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->refused);
    EXPECT_EQ(verdict->shown, shown);

    programs::SheetSelection sel{f.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, f.mmc);
    EXPECT_EQ(g.textMatrix(at, f.col).trimmed(), shown.trimmed()) << "after Save and reopen";
}

class TextLengths : public ::testing::TestWithParam<TextField> {};

TEST_P(TextLengths, LongerThanTheFieldIsAskedAboutOrRefusedAndWhatIsTakenSurvivesSave)
{
    const TextField &f = GetParam();
    SheetSite site{f.kind};
    if (*f.site)
        LoadSiteText(site, f.site);
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    for (const Way way : {Way::Written, Way::IntoEditor, Way::Typed})
        for (const Text &c : kTexts)
            check(site, f, way, c);
}

INSTANTIATE_TEST_SUITE_P(TextFields, TextLengths, ::testing::ValuesIn(kFields), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    name.remove(u' ');
    return name.toStdString();
});

} // namespace
