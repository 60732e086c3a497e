// The steps of the version-up, one for each older schema version: tables
// rebuilt from the template, rows added for new items, features and ports,
// and the lines each step writes to conversion.log.
#include "files/versionup_internal.h"
#include "files/versionup.h"

#include "platform/codepage/codepage.h"

namespace dravin::files::versionup {

namespace {

QString q(const QString &name) { return db::Database::quoteName(name); }

// Item rows of table 210 for item `item`: for tenants 0 and 1 that have rows,
// a row (tenant, item, a, b) when the tenant lacks the item.
void addItemRows210(Context &ctx, int item, int a, int b)
{
    ctx.tableAtWork = QStringLiteral("210");
    for (int tenant = 0; tenant <= 1; ++tenant) {
        if (!ctx.any(QStringLiteral("SELECT 1 FROM \"210\" WHERE tenant_no = ? LIMIT 1"), {tenant}))
            continue;
        if (ctx.any(QStringLiteral("SELECT 1 FROM \"210\" WHERE tenant_no = ? AND item_no = ? LIMIT 1"), {tenant, item}))
            continue;
        ctx.insertByPosition(QStringLiteral("210"), {tenant, item, a, b});
    }
}

// Port `port` of table 724 as a feature port of device 104 without station
// numbers.
QVariantList featurePortRow(int port) { return {port, 104, QVariant(), QVariant()}; }

// The character codes of a text in the code page in force, one per column,
// `width` columns, the places after the text filled with 32.  A text longer
// than the columns is cut without splitting a double-byte character.
QVector<int> textCodes(const QString &text, int width)
{
    const QByteArray bytes = codepage::Encode(codepage::CutToBytes(text.trimmed(), width));
    QVector<int> codes(width, 32);
    for (int i = 0; i < bytes.size() && i < width; ++i)
        codes[i] = static_cast<unsigned char>(bytes[i]);
    return codes;
}

// The settings record of table 8362 (item 0) made from the record of table
// 8361, as lists of (position, value); a Null field of 8361 leaves its
// places at their defaults.
QVector<std::pair<int, QVariant>> settingsRecordFrom8361(const QVariantList &src)
{
    QVector<std::pair<int, QVariant>> out;
    out.append({0, 0});
    auto copy = [&](int from, int to, int shift) {
        for (int i = from; i <= to; ++i)
            if (!src.value(i).isNull())
                out.append({i + shift, src.value(i)});
    };
    auto text = [&](int field, int at, int width) {
        if (src.value(field).isNull())
            return;
        const QVector<int> codes = textCodes(src.value(field).toString(), width);
        for (int i = 0; i < width; ++i)
            out.append({at + i, codes[i]});
    };
    copy(0, 7, 2);
    text(8, 10, 34);
    copy(9, 12, 35);
    text(13, 48, 34);
    text(14, 82, 16);
    // Field 15 is a 16-bit number kept as high and low byte; Null and -32768
    // mean not set.
    const QVariant v = src.value(15);
    if (v.isNull() || v.toLongLong() == -32768) {
        out.append({100, 255});
        out.append({101, 255});
    } else {
        const int word = int(v.toLongLong()) & 0xFFFF;
        out.append({100, word >> 8});
        out.append({101, word & 0xFF});
    }
    copy(16, 23, 86);
    return out;
}

// Sets, on the first row of `table` that `where` selects, the columns at the
// given positions to the values of other positions of the same row, one after
// the other (a later copy sees the earlier ones).
void copyColumnsOnFirstRow(Context &ctx, const QString &table, const QString &where,
                           const QVector<std::pair<int, int>> &toFrom)
{
    ctx.tableAtWork = table;
    const auto found = ctx.rows(QStringLiteral("SELECT rowid, * FROM %1 %2 ORDER BY rowid LIMIT 1").arg(q(table), where));
    if (found.isEmpty())
        return;
    QVariantList row = found[0];
    const qint64 rowid = row.takeFirst().toLongLong();
    const QStringList names = ctx.columns(table);
    QStringList sets;
    QVariantList params;
    for (const auto &[to, from] : toFrom) {
        if (to >= names.size() || from >= names.size())
            throw db::DbError(kErrorNoColumn,
                              QStringLiteral("Table '%1' has no column %2.").arg(table).arg(std::max(to, from)));
        row[to] = row[from];
    }
    QVector<int> written;
    for (const auto &[to, from] : toFrom)
        if (!written.contains(to)) {
            written << to;
            sets << QStringLiteral("%1 = ?").arg(q(names[to]));
            params << row[to];
        }
    params << rowid;
    ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(q(table), sets.join(QLatin1String(", "))), params);
    ctx.changed = true;
}

QString nn(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

bool sameFields(const db::TableDef &a, const db::TableDef &b)
{
    if (a.fields.size() != b.fields.size())
        return false;
    for (int i = 0; i < a.fields.size(); ++i) {
        const db::FieldDef &x = a.fields[i];
        const db::FieldDef &y = b.fields[i];
        if (x.name != y.name || x.type != y.type || (x.type == db::FieldType::Text && x.size != y.size))
            return false;
    }
    return true;
}

} // namespace

namespace {

// The tables WidenToTemplate brings to the template's form.
constexpr const char *kWidened[] = {"701", "834", "840", "841", "8411", "864", "997", "8301"};

} // namespace

QStringList WidenedTables()
{
    QStringList out;
    for (const char *table : kWidened)
        out << QLatin1String(table);
    return out;
}

void WidenToTemplate(Context &ctx)
{
    for (const char *table : kWidened) {
        const QString name = QLatin1String(table);
        const std::optional<db::TableDef> had = ctx.file.tableDef(name);
        const db::TableDef *wanted = ctx.templateDef(name);
        if (!had || !wanted || had->fields.isEmpty() || sameFields(*had, *wanted))
            continue;
        CopyTableDefinition(ctx, static_cast<int16_t>(name.toInt()), 0,
                            static_cast<uint8_t>(qMin<qsizetype>(had->fields.size(), 256) - 1));
    }
}

void VersionUpFrom300(Context &ctx)
{
    ctx.heading(QStringLiteral("[ Database conversion to V3.01 ]"));
    CopyTableDefinition(ctx, 8362, 0, 129);
    // 8362's settings record is made of 8361's: a value that does not fit
    // comes from 8361.
    ctx.tableAtWork = QStringLiteral("8361");
    const auto first8361 = ctx.rows(QStringLiteral("SELECT * FROM \"8361\" ORDER BY rowid LIMIT 1"));
    // The settings record is carried over unless 8362 has one already.
    if (!first8361.isEmpty() && !ctx.any(QStringLiteral("SELECT 1 FROM \"8362\" WHERE item = 0 LIMIT 1")))
        ctx.insertAt(QStringLiteral("8362"), settingsRecordFrom8361(first8361[0]));
    ctx.entry(QStringLiteral("01 : Create new fields [E.164 Number Lists] on MMC836"));
    CopyTableDefinition(ctx, 300, 0, 18);
    ctx.entryWithNote(QStringLiteral("02 : Add new fields on MMC300"), QStringLiteral("==> [USE INS DGT] fields"));
    CopyTableDefinition(ctx, 408, 0, 1);
    ctx.entryWithNote(QStringLiteral("03 : Add new fields on MMC408"), QStringLiteral("==> [AutoAns MOH] fields"));
    CopyTableDefinition(ctx, 840, 0, 29);
    ctx.entryWithNote(QStringLiteral("03 : Add new fields on MMC840"), QStringLiteral("==> [Remote IP] fields"));
    ctx.entryWithNote(QStringLiteral("04 : Add new fields on MMC840"),
                      QStringLiteral("==> [Clear Reg. & SW Upgrade] fields"));
    // Columns 48 to 51 of the first WLAN record take 18.
    ctx.tableAtWork = QStringLiteral("8455");
    const auto wlan = ctx.rows(QStringLiteral("SELECT rowid FROM \"8455\" WHERE item_no = 0 ORDER BY rowid LIMIT 1"));
    if (!wlan.isEmpty()) {
        const QStringList names = ctx.columns(QStringLiteral("8455"));
        if (names.size() < 52)
            throw db::DbError(kErrorNoColumn, QStringLiteral("Table '8455' has no column 51."));
        ctx.exec(QStringLiteral("UPDATE \"8455\" SET %1 = 18, %2 = 18, %3 = 18, %4 = 18 WHERE rowid = ?")
                     .arg(q(names[48]), q(names[49]), q(names[50]), q(names[51])),
                 {wlan[0][0]});
        ctx.changed = true;
    }
}

void VersionUpFrom301(Context &ctx)
{
    ctx.heading(QStringLiteral("[ Database conversion to V3.02 ]"));
    CopyTableDefinition(ctx, 300, 0, 19);
    ctx.entryWithNote(QStringLiteral("01 : Add new fields on MMC300"),
                      QStringLiteral("==> [Use Second Node, Speaker Hot Line, Hookflash No Recall] fields"));
    addItemRows210(ctx, 69, 0, 255);
    addItemRows210(ctx, 70, 0, 255);
    ctx.entry(QStringLiteral("02 : Add a new item [DISA No Act Forward] on MMC210"));
    ctx.entry(QStringLiteral("03 : Add a new item [Intercom Auto Hold] on MMC210"));
    int n = 4;
    if (ctx.CountryCode == 0) {
        addItemRows210(ctx, 71, 1, 255);
        ctx.entryWithClosingNote(nn(n++) + QStringLiteral(" : Add a new item [R2 Error Tone] on MMC210"),
                                 QStringLiteral("==> This item is Only KOREA"));
    }
    ctx.tableAtWork = QStringLiteral("501");
    for (int tenant = 0; tenant <= 1; ++tenant) {
        if (!ctx.any(QStringLiteral("SELECT 1 FROM \"501\" WHERE tenant_no = ? LIMIT 1"), {tenant}))
            continue;
        if (ctx.any(QStringLiteral("SELECT 1 FROM \"501\" WHERE tenant_no = ? AND timer_no = 79 LIMIT 1"), {tenant}))
            continue;
        ctx.insertByPosition(QStringLiteral("501"), {tenant, 79, 10, 255});
    }
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [DISA NO ACT Time] on MMC501"));
    CopyTableDefinition(ctx, 8301, 0, 48);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [MAC Address] on MMC830"));
    CopyTableDefinition(ctx, 890, 0, 2);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a MMC890, Port Clear"));
    CopyTableDefinition(ctx, 825, 0, 23);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [Calyx Digit Send] on MMC825"));
    CopyTableDefinition(ctx, 834, 0, 22);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [Use Overlap Dial] on MMC834"));
    copyColumnsOnFirstRow(ctx, QStringLiteral("805"), QString(),
                          {{5, 4}, {13, 12}, {21, 20}, {29, 28}, {37, 36},
                           {40, 32}, {41, 33}, {42, 34}, {43, 35}, {44, 36}, {45, 37}, {46, 38}, {47, 39}});
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [Tembrel, WLAN] on MMC805"));
    CopyTableDefinition(ctx, 864, 0, 180);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a MMC864 DHCP Server Options"));
    CopyTableDefinition(ctx, 8351, 0, 35);
    ctx.entry(nn(n++) + QStringLiteral(" : Add a new item [ZEQ3 T.38 G711] on MMC835"));
}

void VersionUpFrom302(Context &ctx)
{
    ctx.heading(QStringLiteral("[ Database conversion to V3.03 ]"));
    ctx.tableAtWork = QStringLiteral("724");
    if (ctx.SystemKind >= 30 && ctx.SystemKind <= 37) {
        for (int port = 154; port <= 157; ++port)
            if (ctx.exec(QStringLiteral("DELETE FROM \"724\" WHERE port_no = ?"), {port}) > 0)
                ctx.changed = true;
        // A port that has a row already keeps it.
        for (int port = 322; port <= 325; ++port)
            if (!ctx.any(QStringLiteral("SELECT 1 FROM \"724\" WHERE port_no = ? LIMIT 1"), {port}))
                ctx.insertByPosition(QStringLiteral("724"), featurePortRow(port));
    }
    ctx.entryWithNote(QStringLiteral("01 : Add new Feature on MMC724"),
                      QStringLiteral("==> [E-LCR1, E-LCR2, E-LCR3, E-LCR4] Features"));
    CopyTableDefinition(ctx, 763, 0, 0);
    ctx.entry(QStringLiteral("02 : Make a 763 Table"));
}

void VersionUpFrom303(Context &ctx)
{
    ctx.heading(QStringLiteral("[ Database conversion to V3.04 ]"));
    CopyTableDefinition(ctx, 425, 0, 23);
    ctx.entry(QStringLiteral("01 : Add a new item [ECT Service, CCBS Service, EFWD Reroute] on MMC425"));
    CopyTableDefinition(ctx, 844, 0, 0);
    ctx.entry(QStringLiteral("02 : Add a MMC844, Assign IP Station Type"));
    ctx.tableAtWork = QStringLiteral("701");
    for (int cos = 0; cos <= 29; ++cos) {
        if (!ctx.any(QStringLiteral("SELECT 1 FROM \"701\" WHERE cos_no = ? LIMIT 1"), {cos}))
            continue;
        if (ctx.any(QStringLiteral("SELECT 1 FROM \"701\" WHERE cos_no = ? AND feat_no = 68 LIMIT 1"), {cos}))
            continue;
        ctx.insertByPosition(QStringLiteral("701"), {0, cos, 68, 0});
    }
    ctx.entry(QStringLiteral("03 : Add a new item [TRSF RCV] on MMC701"));
    CopyTableDefinition(ctx, 300, 0, 22);
    ctx.entry(QStringLiteral("04 : Add a new item [RBK Stn Name, Headset Speaker] on MMC300"));
    CopyTableDefinition(ctx, 601, 0, 60);
    ctx.entry(QStringLiteral("05 : Add a new item [Allout Next] on MMC601"));
    if (ctx.CountryCode == 0) {
        addItemRows210(ctx, 72, 0, 255);
        ctx.entryWithClosingNote(QStringLiteral("06 : Add a new item [Hof Alarm Tone] on MMC210"),
                                 QStringLiteral("==> This item is Only KOREA"));
    }
    CopyTableDefinition(ctx, 861, 0, 40);
    ctx.entryWithClosingNote(QStringLiteral("05 : Add a new item [E-LCR CLI Table] on MMC861"),
                             QStringLiteral("==> This item is Only KOREA"));
}

void VersionUpFrom304(Context &ctx)
{
    for (int item = 73; item <= 78; ++item)
        addItemRows210(ctx, item, 0, 255);
    ctx.entry(QStringLiteral("01 : Add a new item [DTMF TO SO] on MMC210"));
    ctx.entry(QStringLiteral("02 : Add a new item [STN HOLD PICK] on MMC210"));
    ctx.entry(QStringLiteral("03 : Add a new item [BRI AUTO RESET] on MMC210"));
    ctx.entry(QStringLiteral("04 : Add a new item [AREA CODE DELETE] on MMC210"));
    ctx.entry(QStringLiteral("05 : Add a new item [ELCR DIAL TONE] on MMC210"));
    ctx.entry(QStringLiteral("06 : Add a new item [NET DTMF FORWARD] on MMC210"));
    CopyTableDefinition(ctx, 400, 0, 10);
    ctx.entry(QStringLiteral("07 : Add a new item [Coloring As] on MMC400"));
    ctx.tableAtWork = QStringLiteral("724");
    ctx.exec(QStringLiteral("DELETE FROM \"724\" WHERE port_no = 326"));
    ctx.insertByPosition(QStringLiteral("724"), featurePortRow(326));
    ctx.entry(QStringLiteral("08 : Add a new Feature [TCLIP] on MMC724"));
    CopyTableDefinition(ctx, 717, 0, 2);
    ctx.entry(QStringLiteral("09 : Add a new item [Carrier] on MMC717"));
    CopyTableDefinition(ctx, 764, 0, 0);
    ctx.entry(QStringLiteral("10 : Add a MMC764, DISA Call by CLI Lists"));
    CopyTableDefinition(ctx, 8391, 0, 0);
    ctx.entry(QStringLiteral("10 : Add a MMC839, SIP User"));
    CopyTableDefinition(ctx, 841, 0, 77);
    ctx.entry(QStringLiteral("11 : Add a new item [Codec Nego] on MMC841"));
    CopyTableDefinition(ctx, 601, 0, 62);
    ctx.entry(QStringLiteral("11 : Add a new item [rbt message] on MMC601"));
    CopyTableDefinition(ctx, 425, 0, 26);
    ctx.entry(QStringLiteral("12 : Add a new item [No Channel Busy] on MMC425"));
}

void VersionUpFrom305(Context &ctx)
{
    CopyTableDefinition(ctx, 425, 0, 27);
    CopyTableDefinition(ctx, 8202, 0, 8);
    CopyTableDefinition(ctx, 841, 0, 84);
    CopyTableDefinition(ctx, 867, 0, 26);
    CopyTableDefinition(ctx, 863, 0, 0);
}

void VersionUpFrom306(Context &ctx)
{
    CopyTableDefinitionAs(ctx, QStringLiteral("841"), QStringLiteral("8411"), 0, 87);
    CopyTableDefinition(ctx, 300, 0, 24);
}

void VersionUpFrom375(Context &ctx)
{
    CopyTableDefinitionAs(ctx, QStringLiteral("805"), QStringLiteral("8051"), 0, 75);
    ctx.entry(QStringLiteral("01 : Add a new item [CID Type] on MMC805"));
    ctx.entry(QStringLiteral("01 : Add a new item [Tx Level] on MMC805"));
    ctx.entry(QStringLiteral("01 : Add a new item [Rx Level] on MMC805"));
}

const QVector<StepTable> &StepTables()
{
    // In the order the steps above act on them (a test runs the steps and
    // compares what they do with this list).
    static const QVector<StepTable> tables = {
        {300, "8362", 129, true},  {300, "300", 18, false},  {300, "408", 1, false},   {300, "840", 29, false},
        {301, "300", 19, false},   {301, "8301", 48, false}, {301, "890", 2, true},    {301, "825", 23, false},
        {301, "834", 22, false},   {301, "864", 180, true},  {301, "8351", 35, false}, {302, "763", 0, true},
        {303, "425", 23, false},   {303, "844", 0, true},    {303, "300", 22, false},  {303, "601", 60, false},
        {303, "861", 40, false},   {304, "400", 10, false},  {304, "717", 2, false},   {304, "764", 0, true},
        {304, "8391", 0, true},    {304, "841", 77, false},  {304, "601", 62, false},  {304, "425", 26, false},
        {305, "425", 27, false},   {305, "8202", 8, false},  {305, "841", 84, false},  {305, "867", 26, false},
        {305, "863", 0, true},     {306, "8411", 87, true},  {306, "300", 24, false},  {375, "8051", 75, true},
    };
    return tables;
}

namespace {

// Tables the steps read or write by position without rebuilding them: a
// file holds them in the template's form.
constexpr const char *kReadByPosition[] = {"210", "501", "701", "724", "805", "8361", "8455"};

// Tables WidenToTemplate brings to the template's form that a release after
// the last step that rebuilds them wrote with fewer columns than the
// template: the first version that wrote each width.
struct ReleaseWidth {
    const char *table;
    int16_t from;
    int width;
};
constexpr ReleaseWidth kReleaseWidths[] = {
    {"840", 301, 35},
    {"834", 302, 28},
    {"8301", 302, 55},
};

// Tables that the releases before their first rebuild wrote with fewer
// columns than that rebuild carries over (the rebuild takes one column
// more than there was): the width they wrote.
struct WrittenWidth {
    const char *table;
    int width;
};
constexpr WrittenWidth kWrittenWidths[] = {
    {"825", 23},
};

// The width a file holds a table in before the step `t`, its first rebuild.
int widthBefore(const StepTable &t)
{
    for (const WrittenWidth &w : kWrittenWidths)
        if (qstrcmp(w.table, t.table) == 0)
            return w.width;
    return t.last + 1;
}

// Whether a column of an older file holds what the template's column of its
// name holds: the releases declared some whole numbers narrower than the
// template does (the rebuild widens them), but a text only ever of the
// template's width.  A text declared of another width is another program's
// form: the rebuild would cut its longer values to the template's width.
bool sameKind(const db::FieldDef &a, const db::FieldDef &b)
{
    const auto text = [](const db::FieldDef &f) { return f.type == db::FieldType::Text || f.type == db::FieldType::Memo; };
    if (text(a) != text(b))
        return false;
    return !text(a) || (a.type == b.type && a.size == b.size);
}

// Whether `have` holds the first `width` columns of `wanted` and no other:
// the same names in the same order, each a text of the template's width
// where the template's is one.
bool firstColumnsOf(const db::TableDef &have, const db::TableDef &wanted, int width)
{
    if (have.fields.size() != width || width > wanted.fields.size())
        return false;
    for (int i = 0; i < width; ++i)
        if (have.fields[i].name.compare(wanted.fields[i].name, Qt::CaseInsensitive) != 0
            || !sameKind(have.fields[i], wanted.fields[i]))
            return false;
    return true;
}

} // namespace

QHash<QString, TableForm> FormsOfVersion(int16_t version)
{
    QHash<QString, TableForm> forms;
    // A file of the current version or a later one has no older form.
    if (version > kCurrentSchemaVersion)
        return forms;
    if (version < 300) {
        // Before the first step: each table the steps rebuild or make as it
        // was before them, or as the template has it; any of them may be
        // missing (the version-up makes it).  The steps then add their rows
        // as from 3.00 on, reading the same tables by position, and the
        // tables are widened as from 3.00 on: those are in the template's
        // form (whole numbers maybe narrower).
        for (const StepTable &t : StepTables())
            if (!forms.contains(QLatin1String(t.table)))
                forms.insert(QLatin1String(t.table), TableForm{t.makes ? 0 : widthBefore(t), true, true});
        for (const char *table : kReadByPosition)
            forms.insert(QLatin1String(table), TableForm{0, true, true});
        for (const char *table : kWidened)
            if (!forms.contains(QLatin1String(table)))
                forms.insert(QLatin1String(table), TableForm{0, true, true});
        return forms;
    }
    // The tables the version-up reads by position or widens: in the
    // template's form (with the names of its columns, whatever their
    // widths), or of the width their release wrote.  A missing one is named
    // where it is needed.
    for (const char *table : kReadByPosition)
        forms.insert(QLatin1String(table), TableForm{0, true, true});
    for (const char *table : kWidened)
        forms.insert(QLatin1String(table), TableForm{0, true, true});
    for (const ReleaseWidth &w : kReleaseWidths)
        if (w.from <= version)
            forms.insert(QLatin1String(w.table), TableForm{w.width, true, true});
    // The first action of the steps the file goes through decides.
    QSet<QString> decided;
    for (const Step &step : StepsFor(version))
        for (const StepTable &t : StepTables()) {
            const QString name = QLatin1String(t.table);
            if (t.step != step.version || decided.contains(name))
                continue;
            decided.insert(name);
            forms.insert(name, t.makes ? TableForm{0, true, true} : TableForm{widthBefore(t), false, false});
        }
    return forms;
}

QString TableUnlikeItsVersion(Context &ctx, int16_t version)
{
    const QHash<QString, TableForm> forms = FormsOfVersion(version);
    QStringList tables = forms.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        const TableForm form = forms.value(table);
        const std::optional<db::TableDef> had = ctx.file.tableDef(table);
        if (!had) {
            if (form.mayLack)
                continue;
            return table;
        }
        const db::TableDef *wanted = ctx.templateDef(table);
        if (!wanted)
            continue;
        if (form.width > 0 && firstColumnsOf(*had, *wanted, form.width))
            continue;
        if (form.templateForm && firstColumnsOf(*had, *wanted, int(wanted->fields.size())))
            continue;
        // A table the step rebuilds that holds more columns than its
        // version wrote, the first of them as that version wrote them, is
        // of a later version than the file says: the step refuses it as
        // such.
        if (!form.templateForm && had->fields.size() > form.width) {
            // Its columns are the template's as far as the template goes:
            // a column of another name would be lost by the rebuild.
            const int known = int(qMin(had->fields.size(), wanted->fields.size()));
            db::TableDef first = *had;
            first.fields.resize(known);
            if (firstColumnsOf(first, *wanted, known))
                continue;
        }
        return table;
    }
    return {};
}

void BringUpTheOldestForm(Context &ctx)
{
    QStringList tables = TablesBeforeTheSteps().keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        const std::optional<db::TableDef> had = ctx.file.tableDef(table);
        const db::TableDef *wanted = ctx.templateDef(table);
        // A missing table is left to the step that makes it: 8051 and 8411
        // are made of the rows of 805 and 841.
        if (!had || !wanted || sameFields(*had, *wanted))
            continue;
        // A narrower one is made anew with its columns carried over by name,
        // the others taking the template's defaults.
        CopyTableDefinition(ctx, static_cast<int16_t>(table.toInt()), 0,
                            static_cast<uint8_t>(qMin<qsizetype>(had->fields.size(), 256) - 1));
    }
}

QVector<Step> StepsForTheOldestForm(Context &ctx)
{
    // The first step that acts on a table the file holds as it was before
    // that step: narrower than the template (the check before the run let
    // no other width through), or missing (the step makes it, or the check
    // let a file of 2.10 lack it).
    int16_t first = 0;
    QSet<QString> seen;
    for (const StepTable &t : StepTables()) {
        const QString name = QLatin1String(t.table);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const std::optional<db::TableDef> had = ctx.file.tableDef(name);
        const db::TableDef *wanted = ctx.templateDef(name);
        const bool before = !had || (wanted && had->fields.size() < wanted->fields.size());
        if (before && (first == 0 || t.step < first))
            first = t.step;
    }
    return first == 0 ? QVector<Step>() : StepsFor(first);
}

QVector<Step> StepsFor(int16_t version)
{
    static const QVector<Step> chain = {
        {300, "VersionUpFrom300", &VersionUpFrom300}, {301, "VersionUpFrom301", &VersionUpFrom301},
        {302, "VersionUpFrom302", &VersionUpFrom302}, {303, "VersionUpFrom303", &VersionUpFrom303},
        {304, "VersionUpFrom304", &VersionUpFrom304}, {305, "VersionUpFrom305", &VersionUpFrom305},
        {306, "VersionUpFrom306", &VersionUpFrom306}, {375, "VersionUpFrom375", &VersionUpFrom375},
    };
    if (version == 375)
        return {chain.last()};
    if (version < 300 || version > 306)
        return {};
    return chain.mid(version - 300);
}

} // namespace dravin::files::versionup

namespace dravin::files {

const QHash<QString, int> &TablesBeforeTheSteps()
{
    static const QHash<QString, int> tables = [] {
        // The first action of the steps from 3.00 on each table: a rebuild
        // that carries `last` + 1 columns over, or the table made anew.
        QHash<QString, int> out;
        for (const versionup::StepTable &t : versionup::StepTables())
            if (!out.contains(QLatin1String(t.table)))
                out.insert(QLatin1String(t.table), t.makes ? 0 : t.last + 1);
        return out;
    }();
    return tables;
}

namespace {

// Whether `table`, unlike the template's `want` (`have` null when the file
// lacks it), is as the oldest form wrote it.
bool inTheOldestForm(const QHash<QString, versionup::TableForm> &forms, const QString &table, const ColumnShapes *have,
                     const ColumnShapes &want)
{
    // Only the tables the steps rebuild or make have a form of their own
    // there; those the steps read by position are the template's.
    const auto form = forms.constFind(table);
    if (form == forms.constEnd() || !TablesBeforeTheSteps().contains(table))
        return false;
    if (!have)
        return form->width == 0;
    return form->width > 0 && form->width < want.size() && *have == want.mid(0, form->width);
}

} // namespace

bool HoldsTablesOfTheOldestForm(const TableColumns &file, const TableColumns &wanted)
{
    const QHash<QString, versionup::TableForm> forms = versionup::FormsOfVersion(210);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto have = file.constFind(it.key());
        if (have != file.constEnd() && *have == *it)
            continue;
        if (inTheOldestForm(forms, it.key(), have != file.constEnd() ? &*have : nullptr, *it))
            return true;
    }
    return false;
}

QString TableUnlikeTemplateOrTheOldestForm(const TableColumns &file, const TableColumns &wanted)
{
    if (const QString problem = FileInfoFormProblem(file, wanted); !problem.isEmpty())
        return problem;
    // The forms before the first step: a width of the template's first
    // columns for a table the steps rebuild, none for one they make.
    const QHash<QString, versionup::TableForm> forms = versionup::FormsOfVersion(210);
    QStringList tables = wanted.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        if (table == QLatin1String("file_info"))
            continue;
        const ColumnShapes &want = wanted.value(table);
        const auto have = file.constFind(table);
        if (have != file.constEnd() && *have == want)
            continue;
        if (!inTheOldestForm(forms, table, have != file.constEnd() ? &*have : nullptr, want))
            return table;
    }
    return {};
}

} // namespace dravin::files
