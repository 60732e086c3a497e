// A program's cell rules registered beside it are asked before the central
// tables, concern by concern, and a rule that declines leaves the cell to
// them.
#include "celledit_site.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/layout.h"
#include "sheet/selectors.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;
using grid::Editable;

namespace {

// Program 9450 (no central rule knows it): column 2 is never editable, 'x'
// is refused in column 0, column 1 picks "A" or "B", "bad" is refused after
// an edit, a cleared column 3 gets "0" back, and its selector offers "One"
// and "Two".  Other cells are left.
const bool registered = sheet::kit::RegisterProgramRules(
    9450, {.facts = {.ownKeys = "xyz"},
           .editable = [](const sheet::EditContext &ctx, int, int col) {
               if (col != 2)
                   return false;
               ctx.grid().setEditable(Editable::None);
               return true;
           },
           .cleared = [](sheet::RuleCall &call) {
               if (call.col != 3)
                   return false;
               call.setCell(call.row, 3, QStringLiteral("0"));
               return true;
           },
           .keyFilter = [](const sheet::EditContext &, int, int col, int &key) {
               if (col != 0 || key != 'x')
                   return false;
               key = 0;
               return true;
           },
           .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
               if (col != 1)
                   return std::nullopt;
               return QStringLiteral("A|B");
           },
           .afterEdit = [](sheet::EditContext &ctx, int row, int col) {
               if (sheet::edit::Cell(ctx, row, col) != QLatin1String("bad"))
                   return false;
               sheet::edit::Refuse(ctx, row, col);
               return true;
           },
           .selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
               env.cboGroup.addItem(QStringLiteral("One"));
               env.cboGroup.addItem(QStringLiteral("Two"));
               return true;
           }});

TEST(CellRulesRegistry, RegisteredRulesComeBeforeTheCentralTables)
{
    ASSERT_TRUE(registered);
    CellEditSite site(9450);
    grid::SheetGrid &g = site.grdForm;

    g.setEditable(Editable::KeyboardMouse);
    sheet::SetCellEditable(site.ctx, 9450, 1, 2);
    EXPECT_EQ(g.editable(), Editable::None);

    int key = 'x';
    sheet::FilterKeyPressEdit(site.ctx, 9450, 1, 0, key);
    EXPECT_EQ(key, 0);
    // Declined: the central filter decides, as for a program without rules.
    key = 'x';
    sheet::FilterKeyPressEdit(site.ctx, 9450, 1, 4, key);
    int central = 'x';
    sheet::FilterKeyPressEdit(site.ctx, 9451, 1, 4, central);
    EXPECT_EQ(key, central);

    sheet::BeforeCellEdit(site.ctx, 1, 1);
    EXPECT_EQ(g.comboList(), QStringLiteral("A|B"));
    sheet::BeforeCellEdit(site.ctx, 1, 4);
    EXPECT_EQ(g.comboList(), QString());

    EXPECT_FALSE(site.edit(1, 0, QStringLiteral("good"), QStringLiteral("bad")));
    EXPECT_EQ(g.textMatrix(1, 0), QStringLiteral("good"));
    EXPECT_TRUE(site.edit(1, 0, QStringLiteral("good"), QStringLiteral("fine")));

    sheet::RuleCall call(site.ctx);
    call.mmc = 9450;
    call.row = 1;
    call.col = 3;
    sheet::ApplyClearedCellRule(call);
    EXPECT_EQ(g.textMatrix(1, 3), QStringLiteral("0"));

    EXPECT_TRUE(sheet::IsGroupComboProgram(9450));
    EXPECT_FALSE(sheet::IsGroupComboProgram(9451));
    ASSERT_TRUE(sheet::SetGroupCombo(site.env, sheet::SheetSelection{9450, 0, 0}));
    EXPECT_EQ(site.env.cboGroup.entries(), (QStringList{"One", "Two"}));
    EXPECT_EQ(site.env.cboGroup.text(), QStringLiteral("One"));

    // The facts of a registered program are its own.
    ASSERT_NE(sheet::kit::EditFactsOf(9450), nullptr);
    EXPECT_STREQ(sheet::kit::EditFactsOf(9450)->ownKeys, "xyz");
    EXPECT_EQ(sheet::kit::EditFactsOf(9451), nullptr);
}

// Program 9452 refines the layout table's editability (column 2 never), its
// editor refuses 'q', its digit cells also take a leading '*', every value
// typed goes to its own rule (which marks column 5), and it shows the group
// selector without entries of its own.  Program 9453 draws a consequence
// after the AfterEdit table (column 5 is marked) and has an extended rule.
void markColumn5(sheet::RuleCall &call) { call.setCell(call.row, 5, QStringLiteral("own")); }
void extendedUpper(sheet::RuleCall &call) { call.text = call.text.toUpper(); }

const bool registered9452 = sheet::kit::RegisterProgramRules(
    9452, {.refineEditable = [](const sheet::EditContext &ctx, int, int col) {
               if (col == 2)
                   ctx.grid().setEditable(Editable::None);
           },
           .editorKey = [](const sheet::EditContext &, int, int, int &key, int) {
               if (key != 'q')
                   return false;
               key = 0;
               return true;
           },
           .digitClassTakes = [](const sheet::EditContext &, int, int, int key, int length) {
               return key == '*' && length == 0;
           },
           .groupSelector = true,
           .valueRule = markColumn5});
const bool registered9453 = sheet::kit::RegisterProgramRules(
    9453, {.secondStage = markColumn5, .extendedRule = extendedUpper});

TEST(CellRulesRegistry, RegisteredRulesTakeTheirPlacesAmongTheTablesSteps)
{
    ASSERT_TRUE(registered9452 && registered9453);
    CellEditSite site(9452);
    grid::SheetGrid &g = site.grdForm;
    site.rule(QStringLiteral("KeyPressEdit"), 9452, 0, QStringLiteral("222222"));
    site.rule(QStringLiteral("AfterEdit"), 9453, 0, QStringLiteral("444444"));

    // Editability: the table's setting, then the refinement.
    sheet::SetCellEditable(site.ctx, 9452, 1, 1);
    EXPECT_EQ(g.editable(), Editable::KeyboardMouse);
    sheet::SetCellEditable(site.ctx, 9452, 1, 2);
    EXPECT_EQ(g.editable(), Editable::None);

    // Keys: the editor's rule, then the digit class with its extra key.
    struct KeyCase {
        QString editorText;
        int key;
        bool passes;
    };
    for (const KeyCase &k : {KeyCase{"", '5', true}, KeyCase{"", 'q', false}, KeyCase{"", '*', true},
                             KeyCase{"1", '*', false}, KeyCase{"", 'a', false}})
        EXPECT_EQ(site.passes(1, 1, k.editorText, k.key), k.passes) << k.editorText.toStdString() << char(k.key);

    // A value goes to the program's own rule instead of the table.
    EXPECT_TRUE(site.edit(1, 1, QString(), QStringLiteral("7")));
    EXPECT_EQ(g.textMatrix(1, 5), QStringLiteral("own"));

    EXPECT_TRUE(sheet::IsGroupComboProgram(9452));

    // After the AfterEdit table's rule comes the program's consequence; the
    // extended procedure runs the program's extended rule.
    CellEditSite other(9453);
    other.rule(QStringLiteral("AfterEdit"), 9453, 0, QStringLiteral("444444"));
    EXPECT_TRUE(other.edit(1, 1, QString(), QStringLiteral("7")));
    EXPECT_EQ(other.grdForm.textMatrix(1, 5), QStringLiteral("own"));
    QString text = QStringLiteral("abc");
    sheet::ApplyAfterEditRulesEx(other.ctx, 9453, 1, 1, text);
    EXPECT_EQ(text, QStringLiteral("ABC"));
}

// Program 9454: its editor takes only 'q' in row 1 while the editor holds
// less than two characters, a list digit 3 offers "N" in column 0, its
// captions follow the two-rows scheme from version 300, and it has a group
// selector without entries of its own.
const bool registeredLayout = sheet::kit::RegisterProgramRules(
    9454, {.editorKey = [](const sheet::EditContext &, int row, int, int &key, int length) {
               if (row != 1)
                   return false;
               if (key != 'q' || length >= 2)
                   key = 0;
               return true;
           },
           .tableList = [](const sheet::EditContext &, int digit, const QString &, int, int col) -> std::optional<QString> {
               if (digit != 3 || col != 0)
                   return std::nullopt;
               return QStringLiteral("N");
           },
           .groupSelector = true,
           .headerScheme = [](int16_t version) {
               return version >= 300 ? sheet::HeaderScheme::TwoRows : sheet::HeaderScheme::General;
           }});

TEST(CellRulesRegistry, EditorKeysTableListsAndLayoutFactsComeFromTheRegistration)
{
    ASSERT_TRUE(registeredLayout);
    CellEditSite site(9454);
    grid::SheetGrid &g = site.grdForm;

    struct KeyCase { int row; int key; const char *editorText; int expected; };
    const KeyCase keys[] = {
        {1, 'q', "", 'q'},   // taken
        {1, 'q', "qq", 0},   // too long
        {1, '5', "", 0},     // not its key
    };
    for (const KeyCase &c : keys) {
        int key = c.key;
        sheet::edit::FilterEditorKeyByRules(site.ctx, c.row, 1, key, QString::fromLatin1(c.editorText));
        EXPECT_EQ(key, c.expected) << c.row << " " << char(c.key) << " " << c.editorText;
    }
    // Declined: the layout's key classes decide, as for a program without rules.
    CellEditSite plain(9459);
    for (const int typed : {'5', 'q', 'z'}) {
        int key = typed;
        sheet::edit::FilterEditorKeyByRules(site.ctx, 2, 1, key, QString());
        int central = typed;
        sheet::edit::FilterEditorKeyByRules(plain.ctx, 2, 1, central, QString());
        EXPECT_EQ(key, central) << char(typed);
    }

    sheet::MakeComboListBeforeEdit(site.ctx, 9454, 3, QStringLiteral("001003"), 1, 0);
    EXPECT_EQ(g.comboList(), QStringLiteral("N"));
    // Declined: the table's numbers.
    sheet::MakeComboListBeforeEdit(site.ctx, 9454, 3, QStringLiteral("001003"), 1, 1);
    EXPECT_EQ(g.comboList(), QStringLiteral("|1|2|3"));

    EXPECT_EQ(sheet::HeaderSchemeOf(9454, 299), sheet::HeaderScheme::General);
    EXPECT_EQ(sheet::HeaderSchemeOf(9454, 300), sheet::HeaderScheme::TwoRows);
    EXPECT_EQ(sheet::HeaderSchemeOf(9459, 300), sheet::HeaderScheme::General);
    EXPECT_TRUE(sheet::IsGroupComboProgram(9454));
}

} // namespace
