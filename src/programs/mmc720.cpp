#include "programs/mmc720.h"
#include "programs/mmc700_rules.h"

#include "programs/mmc700_list.h"
#include "programs/mmc722.h"
#include "programs/mmc725.h"

#include "sheet/kit/context.h"
#include "sheet/kit/keyed.h"
#include "sheet/selectors.h"

#include "core/language.h"

#include <QHash>
#include <QVector>

#include <initializer_list>
#include <vector>

namespace dravin::programs {

using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

// A port layout row of the site's family.
struct PortRange {
    int cabinet = 0;
    int slot = 255;
    int type = 0;
    int start = 0;
    int end = -1;
    QString name;
};

// What the fill of program 724 reads from the layout database: the port
// layout rows of the site's family, the name of each device code and of each
// feature port id.
struct PortLookups {
    std::vector<PortRange> ranges;
    QHash<int, QString> devices;
    QHash<int, QString> features;
};

// The port layout rows of the site's family.
std::vector<PortRange> readPortRanges(RangeContext &ctx)
{
    std::vector<PortRange> ranges;
    auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM port_info WHERE syskind = ?"),
                                       {sheet::PortInfoFamily(ctx.state.SystemKind)});
    for (; !rs->eof(); rs->moveNext()) {
        PortRange r;
        Try([&] {
            r.cabinet = rs->value(1).toInt();
            r.slot = rs->value(2).isNull() ? 255 : rs->value(2).toInt();
            r.type = rs->value(3).toInt();
            r.start = rs->value(4).toInt();
            r.end = rs->value(5).toInt();
            r.name = rs->value(7).toString().trimmed();
        });
        ranges.push_back(std::move(r));
    }
    return ranges;
}

// Name of each device code: its first applicable device_define row.
QHash<int, QString> readDeviceNames(RangeContext &ctx)
{
    QHash<int, QString> names;
    auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define"));
    for (; !rs->eof(); rs->moveNext())
        Try([&] {
            const int id = rs->value(0).toInt();
            if (!names.contains(id) && sheet::kit::RowApplies(*rs))
                names.insert(id, rs->value(1).toString());
        });
    return names;
}

// Name of each feature port id: the last applicable item_info row of
// program 724 wins; a Null or blank name reads "Reserved".
QHash<int, QString> readFeatureNames(RangeContext &ctx)
{
    QHash<int, QString> names;
    auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 724"));
    for (; !rs->eof(); rs->moveNext())
        Try([&] {
            if (!sheet::kit::RowApplies(*rs))
                return;
            const QVariant name = rs->value(2);
            names.insert(rs->value(1).toInt(),
                         name.isNull() || name.toString().trimmed().isEmpty() ? QStringLiteral("Reserved") : name.toString());
        });
    return names;
}

// The layout look-ups of the fill, each read as far as it goes; `complete`
// turns false when one of them failed.
std::shared_ptr<const PortLookups> readPortLookups(RangeContext &ctx, bool &complete)
{
    auto l = std::make_shared<PortLookups>();
    auto read = [&complete](auto &&step) {
        try {
            step();
        } catch (...) {
            complete = false;
        }
    };
    read([&] { l->ranges = readPortRanges(ctx); });
    read([&] { l->devices = readDeviceNames(ctx); });
    read([&] { l->features = readFeatureNames(ctx); });
    return l;
}

// The layout look-ups of the fill: every group's fill needs the same rows,
// which depend on the layout file and the site's kind, country and version
// only, so a whole read of them is kept by the layout database's connection
// until that file changes.  A read that failed in part serves this fill
// only.
std::shared_ptr<const PortLookups> portLookups(RangeContext &ctx)
{
    struct Incomplete {};
    const app::State &s = ctx.state;
    const QString key = QLatin1String("724 fill look-ups ") + sheet::SiteKey(s);
    std::shared_ptr<const PortLookups> partial;
    try {
        return ctx.layout.kept<PortLookups>(key, [&ctx, &partial] {
            bool complete = true;
            std::shared_ptr<const PortLookups> l = readPortLookups(ctx, complete);
            if (!complete) {
                partial = l;
                throw Incomplete{};
            }
            return l;
        });
    } catch (...) {
    }
    if (partial)
        return partial;
    bool complete = true;
    return readPortLookups(ctx, complete);
}

// The widths the layout gives columns of the 724 sheet (each its own width,
// else the default width); -1 for a column the layout gives none.
std::vector<int> layoutWidths(RangeContext &ctx, std::initializer_list<int> cols)
{
    std::vector<int> widths(cols.size(), -1);
    Try([&] {
        auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM sheet_draw WHERE mmc_no = 724"));
        if (!sheet::kit::FindApplicable(*rs, QStringLiteral("mmc_no = ?"), {724}))
            return;
        size_t i = 0;
        for (int col : cols) {
            QVariant w = col <= 20 ? rs->value(col + 10) : QVariant();
            if (w.isNull())
                w = rs->value(6);
            if (!w.isNull())
                widths[i] = w.toInt();
            ++i;
        }
    });
    return widths;
}

// The decimal text of a whole number.  The fill writes the same small
// numbers (ports, devices, slots, row numbers) into every group; their texts
// are made once and shared, larger or negative numbers are made into
// `spare`, whose text the result is then.
const QString &numberText(int n, QString &spare)
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        t.reserve(1024);
        for (int i = 0; i < 1024; ++i)
            t.push_back(QString::number(i));
        return t;
    }();
    if (n >= 0 && n < static_cast<int>(texts.size()))
        return texts[static_cast<size_t>(n)];
    spare = QString::number(n);
    return spare;
}

// The text `names` holds for `key`, else `none`.
const QString &nameOr(const QHash<int, QString> &names, int key, const QString &none)
{
    const auto it = names.constFind(key);
    return it == names.constEnd() ? none : *it;
}

struct CardLabel {
    int row;
    const char *card;
    int circuit;
};
constexpr CardLabel kFirstGroupLabels[] = {
    {1, "XUQ", 1},   {2, "XUQ", 2},   {3, "H-XUQ", 1}, {4, "H-XUQ", 2}, {5, "H-ZYQ", 1}, {6, "H-ZYQ", 2},
    {7, "ZYQ", 1},   {8, "ZYQ", 2},   {9, "ZYQ", 3},   {10, "ZYQ", 4},  {11, "ZYQ", 5},
};

void load724(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t kind = ctx.state.SystemKind;
    const int group = ctx.group();
    const sheet::PortMap &map = ctx.env.portMap;

    const std::shared_ptr<const PortLookups> lookups = portLookups(ctx);
    const std::vector<PortRange> &ranges = lookups->ranges;
    const QHash<int, QString> &devices = lookups->devices;
    const QHash<int, QString> &features = lookups->features;

    // The chosen group: the port group row named by the selector entry.
    const QString groupName = ctx.env.cboGroup.list(group).trimmed();
    const PortRange *chosen = nullptr;
    for (const PortRange &r : ranges)
        if (r.cabinet >= 200 && r.name.compare(groupName, Qt::CaseInsensitive) == 0) {
            chosen = &r;
            break;
        }
    const int type = chosen ? chosen->type : 0;
    const int featureBase = sheet::FeaturePortBase(kind);

    // The ports of the group that are in the map with a device, each a row.
    auto shown = [&map](int p) {
        if (p < 0 || p >= static_cast<int>(map.size()))
            return false;
        const sheet::PortMapEntry &e = map[static_cast<size_t>(p)];
        return e.device != 255 && e.listed;
    };
    int count = 0;
    if (chosen)
        for (int p = chosen->start; p <= chosen->end; ++p)
            count += shown(p) ? 1 : 0;

    // The old rows go and the group's rows come in one step each, not one
    // resize of the grid per port.
    Try([&] { g.setRows(g.fixedRows()); });
    Try([&] { g.setRows(g.fixedRows() + count); });
    int r = g.fixedRows();
    QString spare;
    const QString noName;
    const QString reserved = QStringLiteral("Reserved");
    if (chosen) {
        for (int p = chosen->start; p <= chosen->end; ++p) {
            if (!shown(p))
                continue;
            const sheet::PortMapEntry &e = map[static_cast<size_t>(p)];
            auto put = [&g, r](int col, const QString &text) { Try([&] { g.setTextMatrix(r, col, text); }); };
            const int d = e.device;
            put(0, numberText(p, spare));
            put(1, numberText(d, spare));
            if (d < 100 || d > 150) {
                for (const PortRange &slot : ranges)
                    if (slot.start <= p && slot.end >= p && slot.slot != 255) {
                        put(2, numberText(slot.slot + 1, spare));
                        put(3, numberText(p - slot.start + 1, spare));
                        break;
                    }
                put(4, nameOr(devices, d, noName));
            } else {
                put(2, QString());
                put(3, QString());
                if (d == 104)
                    put(4, nameOr(features, p - featureBase, reserved));
                else if (d == 107)
                    put(4, QStringLiteral("Internal MOH"));
                else if (d == 108)
                    put(4, QStringLiteral("Internal MODEM"));
                else
                    put(4, chosen->name);
            }
            put(5, e.tenant1No);
            put(6, e.tenant2No);
            ++r;
        }
    }

    // The feature group lists its ports by name.
    if (type == 104 && g.rows() > g.fixedRows()) {
        Try([&] {
            g.setColSort(4, grid::SortOrder::GenericAscending);
            g.select(g.fixedRows(), 4, g.rows() - 1, 4);
            g.sort(grid::SortOrder::UseColSort);
            g.select(g.fixedRows(), 4, g.rows() - 1, 4);
            g.setFillStyle(grid::FillStyle::Repeat);
            g.setCellAlignment(grid::Align::LeftCenter);
            g.setFillStyle(grid::FillStyle::Single);
            g.select(0, 0);
        });
    }

    auto runningNumbers = [&g, &spare] {
        for (int row = g.fixedRows(); row < g.rows(); ++row)
            Try([&] { g.setTextMatrix(row, 1, numberText(row - g.fixedRows() + 1, spare)); });
    };
    if (kind == 38) {
        Try([&] { g.setFixedCols(4); });
        Try([&] { g.setTextMatrix(0, 1, app::GetLangText(9334)); });
        Try([&] { g.setTextMatrix(0, 3, app::GetLangText(9335)); });
        Try([&] { g.setTextMatrix(0, 5, app::GetLangText(9336)); });
        if (group != 0) {
            Try([&] { g.setTextMatrix(0, 1, app::GetLangText(9335)); });
            Try([&] { g.setColWidth(0, 0); });
            Try([&] { g.setColWidth(3, 0); });
            runningNumbers();
        } else {
            // Another group hid the port and circuit columns; the first group
            // shows them again at the layout's widths.
            const std::vector<int> widths = layoutWidths(ctx, {0, 3});
            if (widths[0] >= 0)
                Try([&] { g.setColWidth(0, widths[0]); });
            if (widths[1] >= 0)
                Try([&] { g.setColWidth(3, widths[1]); });
            for (const CardLabel &label : kFirstGroupLabels) {
                if (label.row >= g.rows())
                    continue;
                Try([&] { g.setTextMatrix(label.row, 1, QString::fromLatin1(label.card)); });
                Try([&] { g.setTextMatrix(label.row, 3, numberText(label.circuit, spare)); });
            }
            for (int row = 12; row < g.rows(); ++row)
                Try([&] {
                    const QString slot = g.textMatrix(row, 2);
                    if (slot == QLatin1String("5") || slot == QLatin1String("6"))
                        g.setTextMatrix(row, 1, QStringLiteral("Exp. Slot"));
                    else if (slot == QLatin1String("7"))
                        g.setTextMatrix(row, 1, QStringLiteral("Opt. Slot"));
                    else if (slot == QLatin1String("8"))
                        g.setTextMatrix(row, 1, QStringLiteral("MISC"));
                });
        }
    } else if (type < 200) {
        Try([&] { g.setColWidthMin(0); });
        Try([&] { g.setColWidth(2, 0); });
        Try([&] { g.setColWidth(3, 600); });
        Try([&] { g.setTextMatrix(0, 3, app::GetLangText(8277)); });
        runningNumbers();
        if (type == 104)
            Try([&] { g.setColWidth(3, 0); });
    } else {
        Try([&] { g.setColWidth(2, 1100); });
        Try([&] { g.setColWidth(3, 1300); });
        Try([&] { g.setTextMatrix(0, 3, app::GetLangText(9226)); });
    }
}

// Table 724 from the port map: every port of the map gets a row (added when
// missing, with the map's device); a stored device is kept; station numbers
// are stored trimmed, an empty one as Null.  A stored station number longer
// than the width its column declares, which the sheet showed cut to that
// width and the map still holds as shown, was not edited: it stays as
// stored, so that a save without an edit never cuts it.  No row is ever
// deleted.
void save724(RangeContext &ctx)
{
    const sheet::PortMap &map = ctx.env.portMap;
    // A stored number as the sheet showed it: trimmed and cut to its
    // field's width, as the shared index takes it.  Read from the row
    // itself, so that the save does not read the whole table first.
    const std::array<int, 2> widths = sheet::kit::StationWidths(ctx.program);
    sheet::kit::KeyedTable table(ctx.program, QStringLiteral("724"), {QStringLiteral("port_no")});
    auto station = [](const QString &text) -> QVariant {
        const QString t = text.trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    };
    for (size_t i = 0; i < map.size(); ++i) {
        const sheet::PortMapEntry &e = map[i];
        const int port = static_cast<int>(i);
        const bool existing = table.editOrAdd({port});
        if (!existing)
            table.rs().setValue(1, e.device);
        const QString *numbers[2] = {&e.tenant1No, &e.tenant2No};
        for (int t = 0; t < 2; ++t) {
            const int field = 2 + t;
            if (existing) {
                const QVariant stored = table.rs().value(field);
                if (!stored.isNull()) {
                    const QString text = stored.toString();
                    const QString shownNumber =
                        QString::fromUtf8(sheet::kit::StationNumberPart(text.toUtf8(), widths[static_cast<size_t>(t)]))
                            .trimmed();
                    if (shownNumber == numbers[t]->trimmed() && text.trimmed().size() > shownNumber.size())
                        continue;
                }
            }
            table.rs().setValue(field, station(*numbers[t]));
        }
        table.update();
    }
}

// A station number is stored as typed (trimmed) in the port's text field of
// its tenant; the port map's own rule refuses numbers other ports carry.
std::optional<sheet::kit::StoreVerdict> store724(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 5 && col != 6))
        return std::nullopt;
    return list700::CheckCell(ctx, QStringLiteral("724"), list700::TextCell(col, col - 3, 0), {}, text);
}

const bool stores724 = sheet::kit::RegisterCellStore(724, store724);
const bool rules724 = sheet::kit::RegisterProgramRules(724, rules700::Rules724());

} // namespace

void SetDataOfMmc_720(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 722: case 723: LoadKeys(ctx); break;
    case 724: load724(ctx); break;
    case 725: LoadTenantOptions725(ctx); break;
    case 726: case 7261: LoadOptionLists726(ctx); break;
    case 727: LoadCardVersions727(ctx); break;
    case 728: LoadTranslations728(ctx); break;
    case 729: LoadRates729(ctx); break;
    default:
        // 720 and 721 have nothing to show.
        break;
    }
}

void SaveDataOfMmc_720(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 722: case 723: SaveKeys(ctx); break;
    case 724: save724(ctx); break;
    case 725: SaveTenantOptions725(ctx); break;
    case 726: case 7261: SaveOptionLists726(ctx); break;
    case 728: SaveTranslations728(ctx); break;
    case 729: SaveRates729(ctx); break;
    default:
        // 720, 721 and the read-only card versions (727) write nothing.
        break;
    }
}

} // namespace dravin::programs
