// The memory and trace dump: one page of 1024 bytes of the exchange's memory
// or trace buffer per request (message 237 with the page's address), stored
// by the link as table 9901 (32 records of 32 bytes: the record's address as
// 8 hex characters, then 64 one-character columns, two per byte), shown as
// 64 rows of 16 bytes and appended to DumpData.txt on request.
//
// TraceDump holds what the window shows and does what its buttons do; the
// window binds a grid and the buttons to it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace dravin::db {
class Database;
}

namespace dravin::link {

inline constexpr int16_t kDumpTable = 9901;
inline constexpr int kDumpPageBytes = 1024;
inline constexpr uint32_t kDumpTopAddress = 0x43FEFFF;      // Next stops above it
inline constexpr uint32_t kTraceBottomAddress = 0x43F0000;  // Previous stops at it (trace)

// One grid row: the address of its 16 bytes and the two hex characters of
// each.
struct DumpRow {
    QString address;
    std::array<QString, 16> cells;
};

// The typed start address: blanks trimmed, padded with "0" on the left to 8
// characters, a longer text cut to its first 8.  nullopt when it is empty.
std::optional<QString> DumpStartAddress(const QString &typed);
// True when every character is a hex digit (what the address box accepts).
bool IsHexText(const QString &text);

// The address of the next (or previous) page of `hexText`, 8 upper-case hex
// digits (a value below 0 wraps to its 32-bit two's complement), and
// whether that step leaves Next or Previous disabled.
struct PageStep {
    QString address;
    bool disableNext = false;
    bool disablePrevious = false;
};
PageStep GetAddressFromReference(const QString &hexText, bool isNext, bool traceMode);
// Whether no page lies before `hexText`: a memory page below 00000400, and
// for the trace dump also the page at its bottom limit.  Previous is off on
// such a page.
bool FirstPage(const QString &hexText, bool traceMode);

// The rows of table 9901 of `db`: two per record, in table order.  No table
// or no records give no rows.
QVector<DumpRow> ReadDumpTable(db::Database &db);

// The lines of one saved page (without line ends): its heading names the
// page's first and last address.
QStringList DumpPageLines(bool traceMode, const QString &address, const QVector<DumpRow> &rows);

// Installs how table 9901 is decoded from a dump reply.
void InstallDumpTableCoding();

class TraceDump {
public:
    // `filePath` is DumpData.txt; it is created empty here (an old one is
    // replaced), and every saved page is appended to it.
    explicit TraceDump(QString filePath);

    bool TraceMode = false;
    QString DumpAddress;
    bool saveToFile = true;
    bool previousEnabled = false;
    bool nextEnabled = false;
    QVector<DumpRow> rows;
    QString filePath() const { return path_; }
    // False when the file could not be written (the last save failed).
    bool fileOk() const { return fileOk_; }

    // The progress window, shown while a page is requested.
    std::function<void(const QString &line1, const QString &line2)> showProgress;
    std::function<void()> hideProgress;
    // The title of the dump entry of the program list.
    QString title;

    // Start: the page at the typed address (memory) or at 00000000 (trace).
    // False when nothing was requested or the request failed.
    bool Start(const QString &typed);
    bool Previous();
    bool Next();

    // Shows table 9901 of the current program database.
    void ShowDumpTable();
    // Appends the shown page to the file; a file that cannot be written is
    // named to the user with the system's reason, and false.
    bool SaveDumpToFile();

private:
    bool request(const QString &address);

    QString path_;
    QByteArray written_;
    bool fileOk_ = true;
};

} // namespace dravin::link
