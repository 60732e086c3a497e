#include "core/startup.h"
#include "core/toolkittexts.h"
#include "platform/db/safety.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/numeric.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFileInfo>

namespace dravin::app {

namespace set = dravin::settings;

namespace {

const QString FORMDEF = QStringLiteral("FORMDEF");
const QString COMMSETUP = QStringLiteral("COMMSETUP");
const QString OPTION = QStringLiteral("OPTION");

bool missingOrEmpty(const std::optional<QString> &v) { return !v || v->isEmpty(); }

int32_t colourValue(const QString &name)
{
    const auto v = set::get(OPTION, name);
    if (!v)
        return 0;
    return static_cast<int32_t>(NumericValueRounded(*v, INT32_MIN, INT32_MAX));
}

db::TableDef commInfoDef()
{
    db::TableDef def;
    def.name = QStringLiteral("comm_info");
    def.fields = {
        {QStringLiteral("address"), db::FieldType::Text, 255, {}, false},
        {QStringLiteral("port"), db::FieldType::Text, 21, {}, false},
        {QStringLiteral("kind"), db::FieldType::Byte, 0, {}, false},
        {QStringLiteral("upgrade"), db::FieldType::Boolean, 0, {}, false},
    };
    return def;
}

} // namespace

void WriteDefaultSetting()
{
    set::set(FORMDEF, QStringLiteral("APPRUN"), QStringLiteral("1"));
    set::set(FORMDEF, QStringLiteral("MENUDISPLAY"), QStringLiteral("0"));
    set::set(FORMDEF, QStringLiteral("IMPORT_FILE_PATH"), QString());
    set::set(COMMSETUP, QStringLiteral("BAUDRATE"), QStringLiteral("19200"));
    set::set(COMMSETUP, QStringLiteral("COMPORT"), QStringLiteral("1"));
    set::set(COMMSETUP, QStringLiteral("LINKKIND"), QStringLiteral("0"));
    set::set(COMMSETUP, QStringLiteral("IP_ADDR"), QString());
    set::set(OPTION, QStringLiteral("FIXEDBACK"), QStringLiteral("-2147483633"));
    set::set(OPTION, QStringLiteral("FIXEDFONT"), QStringLiteral("-2147483630"));
    set::set(OPTION, QStringLiteral("FIELDBACK"), QStringLiteral("-2147483643"));
    set::set(OPTION, QStringLiteral("FIELDFONT"), QStringLiteral("-2147483640"));
    set::set(OPTION, QStringLiteral("ALTERCOLOR"), QStringLiteral("-2147483643"));
    set::set(OPTION, QStringLiteral("ALTERNATE"), QStringLiteral("0"));
}

void ReadDisplayOption()
{
    State &s = state();
    const auto menu = set::get(FORMDEF, QStringLiteral("MENUDISPLAY"));
    s.TreeByGroup = menu && *menu == QLatin1String("1");
    s.FixedBackColor = colourValue(QStringLiteral("FIXEDBACK"));
    s.FixedForeColor = colourValue(QStringLiteral("FIXEDFONT"));
    s.FieldBackColor = colourValue(QStringLiteral("FIELDBACK"));
    s.FieldForeColor = colourValue(QStringLiteral("FIELDFONT"));
    s.AlterBackColor = colourValue(QStringLiteral("ALTERCOLOR"));
    const auto alt = set::get(OPTION, QStringLiteral("ALTERNATE"));
    s.UseAlterColor = alt && BooleanValue(*alt);
}

void ReadCommSetup()
{
    State &s = state();
    const auto baud = set::get(COMMSETUP, QStringLiteral("BAUDRATE"));
    s.BaudRate = missingOrEmpty(baud) ? 19200 : static_cast<int32_t>(NumericValueRounded(*baud, INT32_MIN, INT32_MAX));
    s.SetupBaudRate = s.BaudRate;
    const auto port = set::get(COMMSETUP, QStringLiteral("COMPORT"));
    s.ComPort = missingOrEmpty(port) ? 1 : static_cast<int16_t>(NumericValueRounded(*port, -32768, 32767));
    const auto kind = set::get(COMMSETUP, QStringLiteral("LINKKIND"));
    s.LinkKind = missingOrEmpty(kind) ? 0 : static_cast<uint8_t>(NumericValueRounded(*kind, 0, 255));
    s.RemoteTelNo = set::get(COMMSETUP, QStringLiteral("RMTTELNO")).value_or(QString());
    s.IpAddress = set::get(COMMSETUP, QStringLiteral("IP_ADDR")).value_or(QString());
}

void ReadStartupSettings()
{
    if (missingOrEmpty(set::get(FORMDEF, QStringLiteral("APPRUN"))))
        WriteDefaultSetting();
    ReadDisplayOption();
    ReadCommSetup();
}

QString CommandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(u' ');
}

std::optional<uint8_t> UserModeFromCommandLine(const QString &commandLine)
{
    const QString sw = QStringLiteral("/mode:");
    const int at = commandLine.indexOf(sw, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    const QString next = commandLine.mid(at + sw.size(), 1);
    return NumericValue(next) == 0 ? SUPER : ADMIN;
}

uint8_t InitialUserMode(const QString &commandLine)
{
    if (auto m = UserModeFromCommandLine(commandLine))
        return *m;
    const auto stored = set::get(FORMDEF, QStringLiteral("USER_MODE"));
    if (missingOrEmpty(stored))
        return SUPER;
    // Only the tool writes this value; anything but 0 is taken as ADMIN.
    return NumericValueRounded(*stored, 0, 255) == 0 ? SUPER : ADMIN;
}

QString LinkDbPath()
{
    const QString dbDir = system::dbFolder();
    const QFileInfo info(dbDir);
    if (info.isDir() && info.isWritable())
        return QDir(dbDir).filePath(QStringLiteral("LinkInfo.mdb"));
    QDir user(system::writableFolder());
    if (!user.exists(QStringLiteral("DB_12")))
        user.mkpath(QStringLiteral("DB_12"));
    return user.filePath(QStringLiteral("DB_12/LinkInfo.mdb"));
}

void OpenLinkDatabase(const QString &path)
{
    State &s = state();
    s.LinkDb.reset();
    if (QFileInfo::exists(path)) {
        s.LinkDb = db::Database::open(path);
        db::Database &link = *s.LinkDb;
        auto def = link.tableDef(QStringLiteral("comm_info"));
        if (!def)
            return;   // a link database without its table is left as it is
        for (const db::FieldDef &f : def->fields)
            if (f.name == QLatin1String("upgrade"))
                return;
        // An old table of three columns: keep its entries, in order, and bring
        // it to the current columns.  Done in one transaction, so a failure
        // leaves the old table and its entries as they were.
        struct Entry { QString address, port; QVariant kind; };
        QVector<Entry> kept;
        s.SqlText = QStringLiteral("SELECT * FROM comm_info");
        {
            auto rs = link.openRecordset(s.SqlText);
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                kept.append({rs->value(0).toString().trimmed(), rs->value(1).toString().trimmed(), rs->value(2)});
        }
        db::Transaction tx(link);
        link.dropTable(QStringLiteral("comm_info"));
        link.createTable(commInfoDef());
        auto rs = link.openRecordset(s.SqlText);
        for (const Entry &e : kept) {
            rs->addNew();
            rs->setValue(0, e.address);
            rs->setValue(1, e.port);
            rs->setValue(2, e.kind);
            rs->setValue(3, true);
            rs->update();
        }
        tx.commit();
        return;
    }

    // A new link database, seeded from the layout database's comm_info rows.
    // Built under a temporary name and renamed when complete, so that a
    // failure never leaves a half-filled file that a later start would take.
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    {
        auto created = db::Database::create(tmp);
        db::Transaction tx(*created);
        created->createTable(commInfoDef());
        if (s.SheetInfoDb && s.SheetInfoDb->tableExists(QStringLiteral("comm_info"))) {
            s.SqlText = QStringLiteral("SELECT * FROM comm_info");
            auto src = s.SheetInfoDb->openRecordset(s.SqlText);
            auto dst = created->openRecordset(s.SqlText);
            for (src->moveFirst(); !src->eof(); src->moveNext()) {
                auto textOrNull = [](const QVariant &v) -> QVariant {
                    if (v.isNull() || v.toString().trimmed().isEmpty())
                        return QVariant();
                    return v.toString().trimmed();
                };
                dst->addNew();
                dst->setValue(0, textOrNull(src->value(0)));
                dst->setValue(1, textOrNull(src->value(1)));
                dst->setValue(2, src->value(2).isNull() ? QVariant(255) : src->value(2));
                dst->update();
            }
        }
        tx.commit();
        created->close();
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw db::DbError(3051, QStringLiteral("Cannot create '%1'.").arg(path));
    }
    s.LinkDb = db::Database::open(path);
}

void RunOkStep(uint8_t userMode)
{
    State &s = state();
    const auto lang = set::get(FORMDEF, QStringLiteral("USE_LANG"));
    s.LangIndex = missingOrEmpty(lang) ? 0 : static_cast<uint8_t>(NumericValueRounded(*lang, 0, 255));
    codepage::SetLanguage(s.LangIndex);
    InstallToolkitTranslation(s.LangIndex);

    s.FormTable.fill(nullptr);
    s.FormOpen.fill(false);
    s.CodeDisplayTable = {5, 0, 1, 25, 47, 49, 50, 51, 55, 57, 59, 54, 75, 77};

    const QDir dbDir(system::dbFolder());
    s.SheetInfoDb = db::Database::open(dbDir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    s.LangDb = db::Database::open(dbDir.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
    // Neither changes while the tool runs: their reads skip the file lock.
    db::KeepReadLock(*s.SheetInfoDb);
    db::KeepReadLock(*s.LangDb);
    OpenLinkDatabase(LinkDbPath());

    s.SqlText = QStringLiteral("SELECT * FROM lang_table");
    s.LangRecordset = s.LangDb->openRecordset(s.SqlText);

    s.ItemTable = ItemTableInForce(*s.SheetInfoDb, s.LangIndex);
    s.DefaultTable = DefaultTableInForce(*s.SheetInfoDb, s.LangIndex);

    set::set(FORMDEF, QStringLiteral("USE_LANG"), QString::number(s.LangIndex));
    s.UserMode = userMode;
    set::set(FORMDEF, QStringLiteral("USER_MODE"), QString::number(s.UserMode));
}

void CloseSharedDatabases()
{
    State &s = state();
    s.LangRecordset.reset();
    s.ProgramDb.reset();
    s.LinkDb.reset();
    s.LangDb.reset();
    s.SheetInfoDb.reset();
}

} // namespace dravin::app
