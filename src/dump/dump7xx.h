// What the writers of 700-799 share: their own queries on the program
// database, the tenant heading without its blank, the numbered and padded
// pieces, the station label and the entry line whose counter a program may
// carry across its tenants or start again.
#pragma once

#include "dump/frame.h"

#include <QVariantList>
#include <memory>

namespace dravin::dump {

void WriteDataOfMmc_700(Frame &f);
void WriteDataOfMmc_710(Frame &f);
void WriteDataOfMmc_720(Frame &f);
void WriteDataOfMmc_730(Frame &f);
void WriteDataOfMmc_740(Frame &f);
void WriteDataOfMmc_750(Frame &f);

namespace x7 {

// A query on the program database; `sql` names the tables by number, the
// values are bound.  The recordset stands on its first row.
std::unique_ptr<db::Recordset> Query(Frame &f, const QString &sql, const QVariantList &params = {});
// "SELECT * FROM <table> WHERE tenant_no = ? ORDER BY <order>" for tenant t.
std::unique_ptr<db::Recordset> TenantRows(Frame &f, int table, int tenant, const QString &order);

// "(Tenant1)": the tenant heading without its closing blank.
QString ClosedHeading(Frame &f, int tenant);

// A 16-bit key or port field that holds nothing: Null or -32768.
inline bool NoKey(const QVariant &v) { return IsNoPort(v); }
// The field's number as stored; empty when Null or 255.
QString Number(const QVariant &v);
// The field's number plus one; empty when Null or 255.
QString PlusOne(const QVariant &v);
// "(" + n padded to `width` + ") ".
QString Numbered(StoredNumber n, int width);

// The station of a port field in tenant k, or `none` for no port or no station.
QString StationOr(Frame &f, const QVariant &port, const QString &none, int tenant = 0);

// Entries written N to a line through the shared line builder.  The count
// runs on until restart(), so a program that carries it across its tenants
// simply keeps one EntryLine.
class EntryLine {
public:
    EntryLine(Frame &f, int perLine);
    void add(const QString &entry) { lines_.addEntry(entry); }
    // Writes what is pending (when it holds anything).
    void end() { lines_.writeRestIfNotBlank(); }
    // Writes what is pending and starts counting again from 1.
    void restart();

private:
    LineBuilder lines_;
    int perLine_;
};

} // namespace x7
} // namespace dravin::dump
