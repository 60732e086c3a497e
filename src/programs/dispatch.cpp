#include "programs/dispatch.h"

#include "programs/cardmap.h"
#include "programs/declared.h"
#include "programs/mmc100.h"
#include "programs/mmc200.h"
#include "programs/mmc300.h"
#include "programs/mmc400.h"
#include "programs/mmc420.h"
#include "programs/mmc430.h"
#include "programs/mmc500.h"
#include "programs/mmc600.h"
#include "programs/mmc610.h"
#include "programs/mmc730.h"
#include "programs/mmc700.h"
#include "programs/mmc720.h"
#include "programs/mmc830.h"
#include "programs/mmc840.h"
#include "programs/mmc850.h"
#include "programs/mmc835.h"
#include "programs/mmc800.h"
#include "programs/mmc900.h"
#include "programs/mmc750.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/context.h"
#include "sheet/layout.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace dravin::programs {

using sheet::kit::Try;

namespace {

struct Span {
    int16_t first;
    int16_t last;
};

// One case of the routing table: the numbers it takes, whether only the
// fill takes them (the save lets them fall through to the catch-all), and
// the range's procedures.
struct RouteCase {
    std::vector<Span> spans;
    bool fillOnly;
    RangeRoute route;
};

// A range is written when its procedures are put here; until then the
// route has only its names.
#define RANGE(n) {"SetDataOfMmc_" #n, "SaveDataOfMmc_" #n, nullptr, nullptr}

// Cases in the order they are tested: the first case that takes a number
// wins, so 314 and 433 go to the 300 range, not to 310 or 430.
const RouteCase kRoutes[] = {
    {{{100, 109}, {1021, 1022}, {1031, 1031}}, false, {"SetDataOfMmc_100", "SaveDataOfMmc_100", &SetDataOfMmc_100, &SaveDataOfMmc_100}},
    {{{1081, 1082}}, true, {"SetDataOfMmc_100", "SaveDataOfMmc_100", &SetDataOfMmc_100, &SaveDataOfMmc_100}},
    {{{110, 199}, {1101, 1101}, {1151, 1151}}, false, {"SetDataOfMmc_110", "SaveDataOfMmc_110", &SetDataOfMmc_110, &SaveDataOfMmc_110}},
    {{{200, 209}, {2021, 2021}}, false, {"SetDataOfMmc_200", "SaveDataOfMmc_200", &SetDataOfMmc_200, &SaveDataOfMmc_200}},
    {{{210, 299}, {2101, 2101}}, false, {"SetDataOfMmc_210", "SaveDataOfMmc_210", &SetDataOfMmc_210, &SaveDataOfMmc_210}},
    {{{300, 309}, {314, 314}, {433, 433}, {3041, 3041}}, false, {"SetDataOfMmc_300", "SaveDataOfMmc_300", &SetDataOfMmc_300, &SaveDataOfMmc_300}},
    {{{310, 399}, {3121, 3121}, {3141, 3141}}, false, {"SetDataOfMmc_310", "SaveDataOfMmc_310", &SetDataOfMmc_310, &SaveDataOfMmc_310}},
    {{{400, 409}}, false, {"SetDataOfMmc_400", "SaveDataOfMmc_400", &SetDataOfMmc_400, &SaveDataOfMmc_400}},
    {{{410, 419}}, false, {"SetDataOfMmc_410", "SaveDataOfMmc_410", &SetDataOfMmc_410, &SaveDataOfMmc_410}},
    {{{420, 429}, {4251, 4251}, {4261, 4261}}, false, {"SetDataOfMmc_420", "SaveDataOfMmc_420", &SetDataOfMmc_420, &SaveDataOfMmc_420}},
    {{{430, 499}, {4331, 4331}}, false, {"SetDataOfMmc_430", "SaveDataOfMmc_430", &SetDataOfMmc_430, &SaveDataOfMmc_430}},
    {{{500, 509}}, false, {"SetDataOfMmc_500", "SaveDataOfMmc_500", &SetDataOfMmc_500, &SaveDataOfMmc_500}},
    {{{510, 599}}, false, {"SetDataOfMmc_510", "SaveDataOfMmc_510", &SetDataOfMmc_510, &SaveDataOfMmc_510}},
    {{{600, 609}, {6000, 6000}, {6011, 6011}, {6031, 6031}}, false, {"SetDataOfMmc_600", "SaveDataOfMmc_600", &SetDataOfMmc_600, &SaveDataOfMmc_600}},
    {{{610, 699}}, false, {"SetDataOfMmc_610", "SaveDataOfMmc_610", &SetDataOfMmc_610, &SaveDataOfMmc_610}},
    {{{700, 709}, {7091, 7092}}, false, {"SetDataOfMmc_700", "SaveDataOfMmc_700", &SetDataOfMmc_700, &SaveDataOfMmc_700}},
    {{{710, 719}, {7131, 7131}, {7141, 7141}}, false, {"SetDataOfMmc_710", "SaveDataOfMmc_710", &SetDataOfMmc_710, &SaveDataOfMmc_710}},
    {{{720, 729}, {7261, 7261}}, false, {"SetDataOfMmc_720", "SaveDataOfMmc_720", &SetDataOfMmc_720, &SaveDataOfMmc_720}},
    {{{730, 739}}, false, {"SetDataOfMmc_730", "SaveDataOfMmc_730", &SetDataOfMmc_730, &SaveDataOfMmc_730}},
    {{{740, 749}}, false, {"SetDataOfMmc_740", "SaveDataOfMmc_740", &SetDataOfMmc_740, &SaveDataOfMmc_740}},
    {{{750, 799}, {7511, 7511}, {7531, 7531}}, false, {"SetDataOfMmc_750", "SaveDataOfMmc_750", &SetDataOfMmc_750, &SaveDataOfMmc_750}},
    {{{801, 805}, {807, 809}, {8051, 8051}, {8071, 8071}}, false, {"SetDataOfMmc_800", "SaveDataOfMmc_800", &SetDataOfMmc_800, &SaveDataOfMmc_800}},
    {{{800, 809}, {8051, 8051}, {8071, 8071}}, false, RANGE(800)},
    {{{810, 812}, {816, 816}, {825, 826}, {820, 824}, {829, 829}, {8201, 8202}}, false, {"SetDataOfMmc_810", "SaveDataOfMmc_810", &SetDataOfMmc_810, &SaveDataOfMmc_810}},
    {{{810, 829}, {8201, 8202}}, false, RANGE(810)},
    {{{830, 839}, {8301, 8301}, {8311, 8311}, {8321, 8321}, {8341, 8341}, {8391, 8391}, {8351, 8351}, {8370, 8375}}, false, {"SetDataOfMmc_830", "SaveDataOfMmc_830", &SetDataOfMmc_830, &SaveDataOfMmc_830}},
    {{{8361, 8362}}, false, {"SetDataOfMmc_8361", "SaveDataOfMmc_8361", &SetDataOfMmc_8361, &SaveDataOfMmc_8361}},
    {{{840, 841}, {844, 844}, {846, 849}, {8411, 8411}, {8450, 8454}, {8471, 8471}, {8480, 8480}}, false, {"SetDataOfMmc_840", "SaveDataOfMmc_840", &SetDataOfMmc_840, &SaveDataOfMmc_840}},
    {{{840, 849}, {8411, 8411}, {8450, 8454}, {8471, 8471}, {8480, 8480}}, false, RANGE(840)},
    {{{8455, 8455}}, false, {"SetDataOfMmc_8455", "SaveDataOfMmc_8455", &SetDataOfMmc_8455, &SaveDataOfMmc_8455}},
    {{{850, 854}, {856, 856}, {859, 859}, {863, 864}, {867, 867}, {890, 890}, {8511, 8511}}, false, {"SetDataOfMmc_850", "SaveDataOfMmc_850", &SetDataOfMmc_850, &SaveDataOfMmc_850}},
    {{{850, 899}, {8511, 8511}}, false, RANGE(850)},
};

// Every number no case takes: the card map and the remaining programs.
const RangeRoute kCatchAll = {"SetDataOfMmc_900", "SaveDataOfMmc_900", &SetDataOfMmc_900, &SaveDataOfMmc_900};

#undef RANGE

// The card map builder of the catch-all range, which completes tables 999
// and 9991 when the card map sheet is set up.
const sheet::CardMapBuilder kCardMapBuilder = &BuildCardMap;

bool inList(int16_t mmc, const std::vector<Span> &spans)
{
    return std::any_of(spans.begin(), spans.end(), [mmc](const Span &s) { return mmc >= s.first && mmc <= s.last; });
}

constexpr int16_t kTextPortsFromPortMap = 32052;

// Whether the site's port map (table 724) holds no port.
bool portMapEmpty()
{
    const auto &file = app::state().ProgramDb;
    if (!file || !file->tableExists(QStringLiteral("724")))
        return false;
    return file->scalar(QStringLiteral("SELECT COUNT(*) FROM [724]")).toInt() == 0;
}

// Rows of the finished sheet that stand for no data: the sheet is empty
// when the grid has only its fixed rows (or, for a few programs, columns).
void finishEmptySheet(SheetEnv &env, int16_t mmc)
{
    grid::SheetGrid &g = *env.grdForm;
    auto emptyMessage = [&env](bool empty, bool perPort = false) {
        if (empty) {
            // A sheet of ports is empty while the port map has no ports: the
            // message says where its rows come from.
            QString text = app::GetLangText(2247);
            if (perPort && portMapEmpty())
                text += QStringLiteral("\n\n") + app::GetLangText(kTextPortsFromPortMap);
            dialogs::MsgBox(text, dialogs::Icon::Information, dialogs::Buttons::Ok, app::GetLangText(2250));
        }
        env.setButtonEnabled(sheet::ButtonSave, !empty);
        env.setButtonEnabled(sheet::ButtonPrint, !empty);
    };
    if (const sheet::kit::ProgramSheet *declared = DeclaredSheet(mmc)) {
        switch (declared->emptyWhen) {
        case sheet::kit::EmptyWhen::NoDataRows: emptyMessage(g.fixedRows() == g.rows(), true); return;
        }
    }
    using Empty = sheet::kit::FillFacts::Empty;
    const sheet::kit::FillFacts fill = sheet::kit::FillFactsOf(mmc);
    bool empty = false;
    switch (fill.empty) {
    case Empty::NoDataRows: empty = g.fixedRows() == g.rows(); break;
    case Empty::NoDataColumns: empty = g.fixedCols() == g.cols(); break;
    case Empty::NoDataRowsOrGroups: empty = env.cboGroup.listCount() == 0 || g.fixedRows() == g.rows(); break;
    case Empty::NotChecked: break;
    }
    if (fill.empty != Empty::NotChecked)
        emptyMessage(empty);
    if (fill.finished)
        fill.finished(env, empty);
}

void sortDataRows(grid::SheetGrid &g, int16_t mmc)
{
    const int col = SortColumnOf(mmc);
    if (col < 0 || g.rows() <= g.fixedRows())
        return;
    g.setColSort(col, grid::SortOrder::GenericAscending);
    g.select(g.fixedRows(), col, g.rows() - 1, col);
    g.sort(grid::SortOrder::UseColSort);
}

} // namespace

const RangeRoute &RouteOf(int16_t mmc, bool forSave)
{
    for (const RouteCase &c : kRoutes) {
        if (forSave && c.fillOnly)
            continue;
        if (inList(mmc, c.spans))
            return c.route;
    }
    return kCatchAll;
}

namespace {
RangeProc &standInSaver()
{
    static RangeProc saver = nullptr;
    return saver;
}

// The saver a save runs: the range's, or the stand-in of a test.
RangeProc saverOf(int16_t mmc)
{
    const RangeProc saver = RouteOf(mmc, true).saver;
    return saver ? saver : standInSaver();
}
} // namespace

ScopedStandInSaver::ScopedStandInSaver(RangeProc saver) : previous_(standInSaver()) { standInSaver() = saver; }
ScopedStandInSaver::~ScopedStandInSaver() { standInSaver() = previous_; }

bool HasSaver(int16_t mmc, int16_t group)
{
    SheetSelection sel{mmc, 0, group};
    sheet::RewriteSubSheet(sel);
    return saverOf(sel.mmc_no) != nullptr;
}

int SortColumnOf(int16_t mmc)
{
    if (const sheet::kit::ProgramSheet *declared = DeclaredSheet(mmc))
        return declared->sortColumn;
    return sheet::kit::FillFactsOf(mmc).sortColumn;
}

void SetDataForEachMMC(SheetEnv &env, SheetSelection &sel)
{
    app::State &s = app::state();
    const int16_t mmc = sel.mmc_no;
    grid::SheetGrid &g = *env.grdForm;
    // The fill reads many times from each database: one read transaction
    // each instead of one per statement.
    db::ReadTransaction readProgram(s.ProgramDb.get());
    db::ReadTransaction readLayout(s.SheetInfoDb.get());
    db::ReadTransaction readTexts(s.LangDb.get());

    sheet::kit::ProgramTexts texts;
    if (s.SheetInfoDb)
        texts = sheet::kit::OpenProgramTexts(*s.SheetInfoDb, mmc);

    const RangeRoute &route = RouteOf(mmc, false);
    if (route.loader && s.ProgramDb && s.SheetInfoDb) {
        Try([&] {
            sheet::kit::RangeContext ctx(env, sel, *s.ProgramDb, *s.SheetInfoDb, texts.items.get(), texts.defaults.get());
            route.loader(ctx);
        });
    }

    const sheet::kit::FillFacts fill = sheet::kit::FillFactsOf(mmc);
    if (fill.afterLoad)
        fill.afterLoad(env, sel);
    // Each row now shows its record: the save finds the record a row came
    // from, and the cells nobody changed, through this mark (the sort below
    // moves it with the rows).
    Try([&] { g.markFilled(); });

    if (fill.showsForm) {
        const bool form = fill.showsForm(env, sel);
        Try([&] { g.setVisible(form); });
        if (env.grdToll)
            Try([&] { env.grdToll->setVisible(!form); });
    } else {
        Try([&] { g.setVisible(true); });
    }

    Try([&] { finishEmptySheet(env, mmc); });
    Try([&] { sortDataRows(g, mmc); });
    Try([&] { g.select(0, 0); });
    env.notifyChanged();
}

namespace {

void copySelector(const sheet::SelectorModel &from, sheet::SelectorModel &to)
{
    to.clear();
    for (const QString &e : from.entries())
        to.addItem(e);
    if (from.listIndex() >= 0)
        to.showListIndex(from.listIndex());
    else
        to.setText(from.text());
    to.setVisible(from.visible());
    to.setEnabled(from.enabled());
    to.setCaption(from.caption());
}

bool sameSelector(const sheet::SelectorModel &a, const sheet::SelectorModel &b)
{
    return a.entries() == b.entries() && a.listIndex() == b.listIndex() && a.text() == b.text() &&
           a.visible() == b.visible() && a.enabled() == b.enabled();
}

// Everything of a sheet that a fill writes, from `from` into `to`: the
// grids (shape, texts, marks of the fill), the selectors, the hint, the
// hidden fields, the buttons and the side tables.
void copySheet(const SheetEnv &from, SheetEnv &to)
{
    to.grdForm->copyFrom(*from.grdForm);
    to.grdForm->setVisible(from.grdForm->visible());
    if (from.grdToll && to.grdToll) {
        to.grdToll->copyFrom(*from.grdToll);
        to.grdToll->setVisible(from.grdToll->visible());
    }
    copySelector(from.cboTenant, to.cboTenant);
    copySelector(from.cboGroup, to.cboGroup);
    to.lblInfoText = from.lblInfoText;
    to.lblInfoVisible = from.lblInfoVisible;
    to.txtTemp = from.txtTemp;
    to.lblIndex1 = from.lblIndex1;
    to.lblIndex2 = from.lblIndex2;
    to.buttonEnabled = from.buttonEnabled;
    to.portMap = from.portMap;
    to.portFlags = from.portFlags;
    to.keyStations = from.keyStations;
    to.keysets = from.keysets;
    to.cardMapClearedPorts = from.cardMapClearedPorts;
}

// While it stands, every message box is answered as if it had been closed
// without a button, and nothing is shown.
class QuietDialogs {
public:
    QuietDialogs() : previous_(dialogs::install(std::make_unique<Silent>())) {}
    ~QuietDialogs() { dialogs::install(std::move(previous_)); }
    QuietDialogs(const QuietDialogs &) = delete;
    QuietDialogs &operator=(const QuietDialogs &) = delete;

private:
    struct Silent : dialogs::DialogService {
        dialogs::Answer message(const dialogs::MessageRequest &request, QWidget *) override
        {
            return dialogs::dismissAnswer(request.buttons);
        }
        std::optional<QString> input(const QString &, const QString &, const QString &, QWidget *) override
        {
            return std::nullopt;
        }
        std::optional<QString> file(const dialogs::FileRequest &, QWidget *) override { return std::nullopt; }
        std::optional<QColor> colour(const QColor &, const QString &, QWidget *) override { return std::nullopt; }
    };
    std::unique_ptr<dialogs::DialogService> previous_;
};

// Whether two grids show the same: shape, texts, shown rows and columns.
bool sameGrid(const grid::SheetGrid &a, const grid::SheetGrid &b)
{
    if (a.rows() != b.rows() || a.cols() != b.cols() || a.fixedRows() != b.fixedRows() ||
        a.fixedCols() != b.fixedCols() || a.visible() != b.visible())
        return false;
    for (int c = 0; c < a.cols(); ++c)
        if (a.colIsShown(c) != b.colIsShown(c))
            return false;
    for (int r = 0; r < a.rows(); ++r) {
        if (a.rowIsShown(r) != b.rowIsShown(r))
            return false;
        for (int c = 0; c < a.cols(); ++c)
            if (a.textMatrix(r, c) != b.textMatrix(r, c))
                return false;
    }
    return true;
}

bool sameSheet(const SheetEnv &a, const SheetEnv &b)
{
    return sameGrid(*a.grdForm, *b.grdForm) && (!a.grdToll || !b.grdToll || sameGrid(*a.grdToll, *b.grdToll)) &&
           sameSelector(a.cboTenant, b.cboTenant) && sameSelector(a.cboGroup, b.cboGroup);
}

// The order of a grid's data rows before its fill sorted them, as the
// fill found them: each row that stands for a record (RecordRow) at the row
// it was filled in, the rows that stand for none in the rows left free, in
// their order.  Empty (the rows as they stand) when the rows' records do not
// name distinct data rows.
std::vector<int> filledOrder(const grid::SheetGrid &g)
{
    const int first = g.fixedRows();
    const int count = g.rows() - first;
    if (count <= 0)
        return {};
    std::vector<int> order(static_cast<size_t>(count), -1);
    std::vector<int> unbound;
    for (int r = first; r < g.rows(); ++r) {
        const int record = sheet::kit::RecordRow(g, r);
        if (record < 0) {
            unbound.push_back(r);
            continue;
        }
        if (record < first || record >= g.rows() || order[static_cast<size_t>(record - first)] >= 0)
            return {};
        order[static_cast<size_t>(record - first)] = r;
    }
    auto next = unbound.begin();
    for (int &r : order)
        if (r < 0)
            r = *next++;
    return order;
}

// Once a save has committed, the sheet shows what the file holds for its
// view, whatever the saver did: a list packed, entries renumbered, a text
// stored trimmed, a flag that every group holds.  The fill runs on a copy of
// the sheet; where it shows something else than the sheet does, the sheet
// takes it over, as it would be when opened again, so that an edit made now
// meets what is stored.  The view keeps its place.  A sheet that already
// shows the file keeps its texts and current cell, but its rows stand for
// the records the fill binds them to: a save that packed a list may have
// left a row standing for no record, or for another one than the record the
// file now holds in its place.
void ShowWhatTheFileHolds(SheetEnv &env, SheetSelection &sel)
{
    // A view whose group entries lay out sub-sheets of their own stores
    // nothing: what it shows stands.
    if (sheet::kit::WindowFactsOf(sel.mmc_no).groupProgram != 0)
        return;
    grid::SheetGrid formCopy;
    grid::SheetGrid tollCopy;
    SheetEnv fresh;
    fresh.grdForm = &formCopy;
    fresh.grdToll = env.grdToll ? &tollCopy : nullptr;
    Try([&] { copySheet(env, fresh); });
    // The copy's rows back in the order the sheet was filled in, before its
    // sort: a fill that writes each row by what the layout put into it (a
    // port, an item) then binds every row to the record a fill of the sheet
    // opened anew binds it to, not to its place in the sorted sheet.
    Try([&] {
        if (const std::vector<int> order = filledOrder(*env.grdForm); !order.empty())
            formCopy.moveRows(order);
    });
    {
        // The fill's own words (an empty sheet's "no data", a loader's note)
        // were said when the sheet was opened: this fill only finds what the
        // file holds, and says nothing.
        QuietDialogs quiet;
        SetDataForEachMMC(fresh, sel);
    }
    grid::SheetGrid &g = *env.grdForm;
    if (sameSheet(env, fresh)) {
        Try([&] {
            bool rebind = false;
            for (int r = g.fixedRows(); r < g.rows() && !rebind; ++r)
                rebind = sheet::kit::RecordRow(g, r) != sheet::kit::RecordRow(formCopy, r);
            for (int r = g.fixedRows(); rebind && r < g.rows(); ++r)
                g.setFilledRow(r, sheet::kit::RecordRow(formCopy, r));
        });
        return;
    }
    const int top = g.topRow();
    const int left = g.leftCol();
    Try([&] { copySheet(fresh, env); });
    Try([&] {
        g.setTopRow(std::min(top, std::max(g.fixedRows(), g.rows() - 1)));
        g.setLeftCol(std::min(left, std::max(g.fixedCols(), g.cols() - 1)));
    });
    env.notifyChanged();
}

} // namespace

bool SaveDataForEachMMC(SheetEnv &env, SheetSelection &sel)
{
    sheet::RewriteSubSheet(sel);
    app::State &s = app::state();
    if (!s.ProgramDb || !s.SheetInfoDb) {
        dialogs::MsgBox(app::GetLangText(31652), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(31651));
        return false;
    }
    const RangeProc saver = saverOf(sel.mmc_no);
    if (!saver) {
        // Nothing would be written: the save is refused rather than reported
        // as done, so the sheet stays modified and nothing is uploaded.
        dialogs::MsgBox(app::GetLangText(32100), dialogs::Icon::Information, dialogs::Buttons::Ok);
        return false;
    }
    db::ReadTransaction readLayout(s.SheetInfoDb.get());
    std::vector<std::function<void()>> committed;
    const bool saved = sheet::kit::RunSave(*s.ProgramDb, sel.mmc_no, [&] {
        auto texts = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.ItemTable)), {sel.mmc_no});
        auto defaults = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE mmc_no = ?").arg(db::Database::quoteName(s.DefaultTable)), {sel.mmc_no});
        sheet::kit::RangeContext ctx(env, sel, *s.ProgramDb, *s.SheetInfoDb, texts.get(), defaults.get());
        ctx.afterCommit = &committed;
        saver(ctx);
    });
    if (saved) {
        for (const auto &work : committed)
            work();
        ShowWhatTheFileHolds(env, sel);
        // What the sheet shows is stored now: the next save starts from it.
        Try([&] { env.grdForm->markSaved(); });
    }
    // The card map's cleared ports are forgotten once they are saved.
    if (saved && sheet::kit::FillFactsOf(sel.mmc_no).keepsClearedPorts)
        env.cardMapClearedPorts.clear();
    return saved;
}

namespace {

// A read transaction over a whole build on each file it reads (program,
// layout and texts): the layout, the selectors and the fill read them many
// times, and take their own read transactions inside this one.  A write of
// the selectors' set-up to the program file commits on its own, the read
// pausing around it.
db::ReadTransactions readForBuild()
{
    app::State &s = app::state();
    return db::ReadTransactions{&s.ProgramDb, &s.SheetInfoDb, &s.LangDb};
}

} // namespace

void BuildSheet(SheetEnv &env, SheetSelection &sel)
{
    const db::ReadTransactions read = readForBuild();
    if (sheet::RewriteSubSheet(sel))
        env.txtTemp = QString::number(sel.mmc_no);
    if (!sheet::LayoutSheet(env, sel, sheet::LayoutKind::Build)) {
        env.notifyChanged();
        return;
    }
    const sheet::kit::FillFacts fill = sheet::kit::FillFactsOf(sel.mmc_no);
    if (fill.keepsClearedPorts)
        env.cardMapClearedPorts.clear();   // the builder reloads the caches from the tables
    if (sheet::IsGroupComboProgram(sel.mmc_no))
        sheet::SetGroupCombo(env, sel, kCardMapBuilder);
    if (!fill.filledBySelector)
        SetDataForEachMMC(env, sel);
    env.notifyChanged();
}

void RelayoutSheet(SheetEnv &env, SheetSelection &sel)
{
    const db::ReadTransactions read = readForBuild();
    if (!sheet::LayoutSheet(env, sel, sheet::LayoutKind::Relayout)) {
        env.notifyChanged();
        return;
    }
    const sheet::kit::FillFacts fill = sheet::kit::FillFactsOf(sel.mmc_no);
    if (fill.keepsClearedPorts)
        env.cardMapClearedPorts.clear();
    if (!fill.keepsSelectorsOnRelayout)
        sheet::SetGroupCombo(env, sel, kCardMapBuilder);
    SetDataForEachMMC(env, sel);
    env.notifyChanged();
}

} // namespace dravin::programs
