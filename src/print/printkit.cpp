#include "print/printkit.h"

#include "core/language.h"
#include "platform/db/database.h"
#include "platform/settings/numeric.h"

#include <algorithm>

namespace dravin::print {

bool Prints(const Row &row, Rows which)
{
    switch (which) {
    case Rows::All: return true;
    case Rows::Visible: return row.visible();
    case Rows::Keyed: return row.visible() && !row.cell(1).isEmpty();
    case Rows::KeyedBy1or2: return row.visible() && (!row.cell(1).isEmpty() || !row.cell(2).isEmpty());
    }
    return false;
}

namespace {

template <typename Layout>
const Layout *find(const std::vector<Layout> &table, int16_t mmc_no)
{
    for (const Layout &l : table)
        if (std::find(l.programs.begin(), l.programs.end(), mmc_no) != l.programs.end())
            return &l;
    return nullptr;
}

} // namespace

void PrintEntryList(PrintContext &ctx, const EntryList &layout)
{
    if (layout.groupHeader)
        ctx.writeGroupHeader();
    const PrintGrid &g = ctx.grid;
    ctx.out.begin(layout.perLine);
    for (int r = g.fixedRows(), last = g.rows(); r < last; ++r) {
        const Row row{g, r};
        if (Prints(row, layout.rows))
            ctx.out.addEntry(layout.entry(row));
    }
    ctx.out.writeRest();
}

bool PrintByDescriptor(PrintContext &ctx, int16_t mmc_no, const std::vector<EntryList> &lists,
                       const std::vector<RowLines> &lines, const std::vector<SheetLine> &sheetLines)
{
    const PrintGrid &g = ctx.grid;
    if (const EntryList *l = find(lists, mmc_no)) {
        PrintEntryList(ctx, *l);
        return true;
    }
    if (const RowLines *l = find(lines, mmc_no)) {
        if (l->groupHeader)
            ctx.writeGroupHeader();
        for (int r = g.fixedRows(), last = g.rows(); r < last; ++r) {
            const Row row{g, r};
            if (Prints(row, l->rows))
                ctx.out.writeLine(l->line(row));
        }
        return true;
    }
    if (const SheetLine *l = find(sheetLines, mmc_no)) {
        ctx.out.writeLine(l->line(g));
        return true;
    }
    return false;
}

MmcTexts::MmcTexts(PrintContext &ctx, int16_t mmc_no)
{
    if (!ctx.sheetInfo)
        return;
    try {
        rs_ = ctx.sheetInfo->openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {mmc_no});
    } catch (const db::DbError &) {
        rs_.reset();
    }
}

MmcTexts::~MmcTexts() = default;

QString MmcTexts::operator()(int id)
{
    if (!rs_)
        return {};
    try {
        return app::GetHeaderLabel(*rs_, static_cast<int16_t>(id));
    } catch (const db::DbError &) {
        return {};
    }
}

QString TwoDigits(const QString &text)
{
    const auto value = static_cast<long long>(NumericValue(text));
    return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value);
}

} // namespace dravin::print
