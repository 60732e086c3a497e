// The readers of a site file's program tables that take the columns by
// position (the upload's encoder, the dump, the savers' keyed tables) read
// each field from the column of its name, in the order the template
// declares: a file whose table holds a column of another program's own
// among the template's (here an ordinary column in the middle, the file
// opened directly, without the open's check) uploads, dumps and saves each
// field as the plain file does, and keeps the other column's values.
#include "dump/dumpfile.h"
#include "dump/frame.h"
#include "programs/dispatch.h"
#include "sheet/sheetsite.h"
#include "support/testsupport.h"
#include "transfer/encodetable.h"
#include "transfer/storetable.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace dravin;
using namespace dravin::test;

namespace {

// A table the test fills and alters: its message, its key (the order its
// rows are compared in) and where the other program's column goes.
struct Table {
    const char *name;
    int16_t msgId;
    int16_t mmc;
    const char *order;
    int otherAt;   // the other column's place among the columns
};
const Table kTables[] = {
    {"724", 118, 724, "port_no", 1},                       // the port map: a port, a device, two station texts
    {"711", 177, 711, "tenant_no, week_no, time_no", 2},   // a week plan: a key of three columns, all numbers
};

// The columns of `table` that the template declares, quoted, in order.
QString declaredList(db::Database &templ, const QString &table)
{
    QStringList names;
    const auto def = templ.tableDef(table);
    for (const db::FieldDef &f : def->fields)
        names << db::Database::quoteName(f.name);
    return names.join(QStringLiteral(", "));
}

// What each reader made of a file: the encoded records, the dump's blocks
// and header, and the rows (by name) after each sheet was saved with no edit.
struct Readings {
    QMap<QString, QByteArray> encoded;
    QMap<QString, QString> dumped;
    QString header;
    QMap<QString, QStringList> saved;
    QMap<QString, QStringList> others;   // the other column, by the key's order, after the saves
};

QStringList rowsByName(db::Database &file, const QString &columns, const QString &table, const QString &order)
{
    QStringList out;
    db::RowReader r(file, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(columns, db::Database::quoteName(table), order));
    while (r.next()) {
        QStringList cells;
        for (int i = 0; i < r.fieldCount(); ++i)
            cells << (r.isNull(i) ? QStringLiteral("\\N") : r.toString(i));
        out << cells.join(u'|');
    }
    return out;
}

Readings readingsOf(const QString &path, const QString &templPath, bool altered)
{
    Readings out;
    SheetSite site;
    site.st->ProgramDb = db::Database::open(path);
    db::Database &file = site.program();
    auto templ = db::Database::open(templPath, db::Database::OpenMode::ReadOnly);
    for (const Table &t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        const auto layout = transfer::FindMsgLayout(t.msgId);
        EXPECT_TRUE(layout && layout->mmcNo == t.mmc) << t.name;
        if (!layout)
            continue;
        const auto encoded = transfer::EncodeTableForUpload(*layout);
        EXPECT_TRUE(encoded && !encoded->unreadable && !encoded->refusal) << t.name;
        if (encoded)
            out.encoded.insert(table, encoded->data);
        dump::DumpContext ctx(file, site.layout());
        bool failed = true;
        out.dumped.insert(table, dump::ProgramBlock(ctx, t.mmc, table, &failed));
        EXPECT_FALSE(failed) << t.name;
    }
    out.header = dump::FileInfoHeader(file, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    for (const Table &t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        for (const int16_t tenant : {0, 1}) {
            site.dialogs->messages.clear();
            programs::SheetSelection sel{t.mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        }
        out.saved.insert(table, rowsByName(file, declaredList(*templ, table), table, QString::fromLatin1(t.order)));
        if (altered)
            out.others.insert(table, rowsByName(file, QString::fromLatin1(t.order) + QStringLiteral(", other_col"), table,
                                                QString::fromLatin1(t.order)));
    }
    return out;
}

TEST(ColumnsByName, AFileWithAnotherProgramsColumnInTheMiddleUploadsDumpsAndSavesEachFieldFromItsName)
{
    ScopedProgramFolder folder;   // the template the declarations are read from
    QTemporaryDir dir;
    const QString templPath = QDir(folder.dbDir()).filePath(QStringLiteral("morvikplus.mdb"));
    const QString plain = dir.filePath(QStringLiteral("plain.qzd"));
    const QString altered = dir.filePath(QStringLiteral("altered.qzd"));
    ASSERT_TRUE(QFile::copy(templPath, plain));
    {
        // Rows whose every field differs from its neighbours', so that a
        // field read one column off shows.
        auto file = db::Database::open(plain);
        db::Transaction trans(*file);
        file->execute(QStringLiteral("DELETE FROM [724]"));
        for (int port = 0; port < 200; ++port)
            file->execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)"),
                          {port, port % 7 == 0 ? 255 : 1 + port % 40, QString::number(2000 + port),
                           port % 3 == 0 ? QVariant() : QVariant(QString::number(3000 + port))});
        file->execute(QStringLiteral("DELETE FROM [711]"));
        for (int tenant = 0; tenant < 2; ++tenant)
            for (int week = 0; week < 7; ++week)
                for (int band = 0; band < 4; ++band)
                    file->execute(QStringLiteral("INSERT INTO [711] VALUES (?, ?, ?, ?, ?, ?)"),
                                  {tenant, week, band, (week * 4 + band + tenant) % 24, (band * 15 + week) % 60,
                                   (week + band) % 4});
        file->execute(QStringLiteral("UPDATE file_info SET use = 0"));
        file->execute(QStringLiteral("UPDATE file_info SET use = -1, country_name = 'Korea', version_tail = 'x' "
                                     "WHERE rowid = (SELECT min(rowid) FROM file_info)"));
        trans.commit();
    }
    ASSERT_TRUE(QFile::copy(plain, altered));
    {
        // Another program rebuilt each table with a column of its own in the
        // middle, its rows carried over by name.
        auto file = db::Database::open(altered);
        const auto withOther = [&file](const QString &table, int at, const QString &value) {
            RebuildTable(*file, table, [at](db::TableDef &t) {
                t.fields.insert(at, db::FieldDef{QStringLiteral("other_col"), db::FieldType::Long, 0, {}, false});
            });
            file->execute(QStringLiteral("UPDATE %1 SET other_col = %2").arg(db::Database::quoteName(table), value));
        };
        for (const Table &t : kTables)
            withOther(QString::fromLatin1(t.name), t.otherAt, QStringLiteral("rowid + 1000"));
        withOther(QStringLiteral("file_info"), 3, QStringLiteral("7"));
        // The column is there, in the middle.
        ASSERT_EQ(file->tableDef(QStringLiteral("724"))->fields.value(1).name, QStringLiteral("other_col"));
    }
    QMap<QString, QStringList> othersBefore;
    {
        auto file = db::Database::open(altered, db::Database::OpenMode::ReadOnly);
        for (const Table &t : kTables)
            othersBefore.insert(QString::fromLatin1(t.name),
                                rowsByName(*file, QString::fromLatin1(t.order) + QStringLiteral(", other_col"),
                                           QString::fromLatin1(t.name), QString::fromLatin1(t.order)));
    }

    const Readings want = readingsOf(plain, templPath, false);
    const Readings got = readingsOf(altered, templPath, true);
    for (const Table &t : kTables) {
        SCOPED_TRACE(t.name);
        const QString table = QString::fromLatin1(t.name);
        ASSERT_FALSE(want.encoded.value(table).isEmpty());
        EXPECT_EQ(got.encoded.value(table).toHex().toStdString(), want.encoded.value(table).toHex().toStdString());
        ASSERT_GT(want.dumped.value(table).count(u'\n'), 10);
        EXPECT_EQ(got.dumped.value(table).toStdString(), want.dumped.value(table).toStdString());
        ASSERT_GE(want.saved.value(table).size(), 56);
        EXPECT_EQ(got.saved.value(table), want.saved.value(table));
        // The rows there before keep the other program's values; a row a
        // save added holds none.
        const QStringList others = got.others.value(table);
        for (const QString &row : othersBefore.value(table))
            EXPECT_TRUE(others.contains(row)) << row.toStdString();
    }
    EXPECT_TRUE(want.header.contains(QStringLiteral("Korea"))) << want.header.toStdString();
    EXPECT_EQ(got.header.toStdString(), want.header.toStdString());
}

} // namespace
