// The exchange's program store: for each message id the records that a
// request of it returns, each record as its raw bytes.  Seeded from a text
// fixture and replaced, message by message, by the tool's uploads.
//
// Fixture text, one item per line; '#' starts a comment:
//
//     sysinfo C0 02 00 ...    the system information record of the log-in
//                             reply (1-72 bytes; byte 0 goes out as the
//                             model code)
//     130                     message 130 exists and holds no record
//     118 0000 32303120 20202020
//                             one record of message 118, in hex (blanks
//                             anywhere); lines of one id append in order
//
// Ids are 0-511 (not 254 and 255, which the link keeps); a record holds 1 to
// 255 bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace dravin::sim {

class ProgramStore {
public:
    bool has(int msgId) const { return map_.count(msgId) != 0; }
    QList<QByteArray> records(int msgId) const;
    void set(int msgId, const QList<QByteArray> &records) { map_[msgId] = records; }
    void remove(int msgId) { map_.erase(msgId); }
    void clear() { map_.clear(); }
    QList<int> ids() const;
    // The common size of the message's records; 0 when it has none or their
    // sizes differ.
    int recordSize(int msgId) const;

private:
    std::map<int, QList<QByteArray>> map_;
};

struct Fixture {
    ProgramStore store;
    std::optional<QByteArray> systemRecord;
};

// nullopt and an error naming the line when the text is not a fixture.
std::optional<Fixture> parseFixture(const QString &text, QString *error = nullptr);
std::optional<Fixture> loadFixtureFile(const QString &path, QString *error = nullptr);

} // namespace dravin::sim
