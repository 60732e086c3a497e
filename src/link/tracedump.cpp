#include "link/tracedump.h"

#include "core/language.h"
#include "core/ownfiletext.h"
#include "core/portflags.h"
#include "core/state.h"
#include "link/linkmessage.h"
#include "link/linkstate.h"
#include "link/request.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/wholefile.h"
#include "transfer/storetable.h"


namespace dravin::link {

namespace {
constexpr int16_t kTextNoDumpData = 32053;
}

namespace {

QString upperHex8(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

// The value of an address text: hex digits of either case, any other
// character read as 0.
int64_t hexValue(const QString &hexText)
{
    int64_t value = 0;
    for (const QChar c : hexText) {
        int digit = 0;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c.isDigit())
            digit = c.digitValue();
        value = value * 16 + digit;
    }
    return value;
}

QString fieldText(const db::Recordset &rs, int column)
{
    if (column >= rs.fieldCount())
        return {};
    const QVariant v = rs.value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

bool IsHexText(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

std::optional<QString> DumpStartAddress(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.size() >= 8 ? t.left(8) : t.rightJustified(8, QLatin1Char('0'));
}

namespace {

bool firstPage(int64_t value, bool traceMode)
{
    return value < kDumpPageBytes || (traceMode && value == kTraceBottomAddress);
}

} // namespace

bool FirstPage(const QString &hexText, bool traceMode) { return firstPage(hexValue(hexText), traceMode); }

PageStep GetAddressFromReference(const QString &hexText, bool isNext, bool traceMode)
{
    int64_t value = hexValue(hexText);
    PageStep step;
    if (isNext) {
        value += kDumpPageBytes;
        step.disableNext = value > kDumpTopAddress;
    } else {
        value -= kDumpPageBytes;
        step.disablePrevious = firstPage(value, traceMode);
    }
    step.address = upperHex8(static_cast<uint32_t>(value));
    return step;
}

QVector<DumpRow> ReadDumpTable(db::Database &db)
{
    QVector<DumpRow> rows;
    try {
        if (!db.tableExists(QString::number(kDumpTable)))
            return rows;
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM ") + QString::number(kDumpTable));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString address = fieldText(*rs, 0);
            for (int h = 0; h < 2; ++h) {
                DumpRow row;
                row.address = app::AddHexAddress(address, int16_t(h));
                for (int k = 1; k <= 16; ++k)
                    row.cells[k - 1] = fieldText(*rs, 2 * k - 1 + 32 * h) + fieldText(*rs, 2 * k + 32 * h);
                rows.append(row);
            }
        }
    } catch (const db::DbError &) {
    }
    return rows;
}

QStringList DumpPageLines(bool traceMode, const QString &address, const QVector<DumpRow> &rows)
{
    const QString rule(89, QLatin1Char('-'));
    // The page's first and last address.
    const QString last = upperHex8(static_cast<uint32_t>(hexValue(address) + kDumpPageBytes - 1));
    QStringList lines{rule,
                      (traceMode ? QStringLiteral("Trace Dump : ") : QStringLiteral("Memory Dump : ")) + address
                          + QStringLiteral(" ~ ") + last,
                      rule};
    for (const DumpRow &r : rows) {
        QStringList cells;
        for (const QString &c : r.cells)
            cells << c.trimmed();
        lines << r.address + QStringLiteral(" : ") + cells.join(QLatin1Char(' '));
    }
    return lines;
}

void InstallDumpTableCoding()
{
    transfer::TableCoding coding;
    // The address is 8 characters; each byte after it becomes a column of
    // one character, a byte of 255 (nothing there) a space.
    coding.decodeRecord = [](db::Recordset &row, const QByteArray &rx, int32_t start, const transfer::MsgLayout &) {
        auto byteAt = [&](int32_t i) { return i < rx.size() ? static_cast<uint8_t>(rx.at(i)) : uint8_t(255); };
        QString address;
        for (int i = 0; i < 8; ++i) {
            const uint8_t b = byteAt(start + i);
            address += (b == 255 || b == 0) ? QLatin1Char(' ') : QChar(b);
        }
        try {
            row.setValue(0, address.trimmed());
            for (int c = 1; c <= 64 && c < row.fieldCount(); ++c) {
                const uint8_t b = byteAt(start + 7 + c);
                row.setValue(c, b == 255 ? QStringLiteral(" ") : QString(QChar(b)));
            }
        } catch (const db::DbError &) {
        }
    };
    transfer::tableCodings().insert(kDumpTable, coding);
}

TraceDump::TraceDump(QString filePath) : path_(std::move(filePath))
{
    // A new, empty file for this window.
    fileOk_ = system::WriteWholeFile(path_, {});
}

bool TraceDump::Start(const QString &typed)
{
    QString address = QStringLiteral("00000000");
    if (!TraceMode) {
        const std::optional<QString> a = DumpStartAddress(typed);
        if (!a) {
            dialogs::MsgBox(app::GetLangText(2306) + app::GetLangText(2324), dialogs::Icon::Information,
                            dialogs::Buttons::Ok, app::GetLangText(2024));
            return false;
        }
        address = *a;
    }
    nextEnabled = true;
    // The trace dump always starts on its first page; a memory page has one
    // before it from 00000400 on.
    previousEnabled = !FirstPage(address, TraceMode);
    return request(address);
}

bool TraceDump::Previous()
{
    const PageStep step = GetAddressFromReference(DumpAddress, false, TraceMode);
    nextEnabled = true;
    if (step.disablePrevious)
        previousEnabled = false;
    return request(step.address);
}

bool TraceDump::Next()
{
    const PageStep step = GetAddressFromReference(DumpAddress, true, TraceMode);
    previousEnabled = true;
    if (step.disableNext)
        nextEnabled = false;
    return request(step.address);
}

bool TraceDump::request(const QString &address)
{
    DumpAddress = address;
    EnableLockOutTimer(false);
    if (showProgress)
        showProgress(title, app::GetLangText(6028));
    const bool ok = RequestMmcData(MsgMemoryDump, CmdRequest, address);
    if (hideProgress)
        hideProgress();
    if (!ok) {
        // The exchange answered that it has no data there: say so, rather
        // than leave the page as it was without a word.
        if (app::state().LinkState == 4)
            dialogs::MsgBox(app::GetLangText(kTextNoDumpData) + QStringLiteral("\n") + address,
                            dialogs::Icon::Information, dialogs::Buttons::Ok, title);
        EnableLockOutTimer(true);
        return false;
    }
    ShowDumpTable();
    if (saveToFile)
        SaveDumpToFile();
    return true;
}

void TraceDump::ShowDumpTable()
{
    app::State &st = app::state();
    rows = st.ProgramDb ? ReadDumpTable(*st.ProgramDb) : QVector<DumpRow>{};
}

bool TraceDump::SaveDumpToFile()
{
    QByteArray page;
    for (const QString &line : DumpPageLines(TraceMode, DumpAddress, rows))
        page += line.toLatin1() + "\r\n";
    // The whole file is written anew each time, so a crash never leaves half
    // a page behind (and a link under its name is replaced, never written
    // through).
    QString why;
    fileOk_ = system::WriteWholeFile(path_, written_ + page, &why);
    if (fileOk_)
        written_ += page;
    else
        dialogs::MsgBox(app::OwnFileNotWrittenText(path_, why), dialogs::Icon::Critical, dialogs::Buttons::Ok, title);
    return fileOk_;
}

} // namespace dravin::link
