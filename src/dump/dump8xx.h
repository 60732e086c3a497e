// Pieces shared by the writers of programs 800-999: values that print empty
// when not set, dotted addresses, the program database's own queries and
// entry lists whose counter a writer restarts per block.
#pragma once

#include "dump/layouts.h"

#include "dump/frame.h"

#include <memory>

namespace dravin::dump {

// A number field's decimal text; empty when Null or 255.
QString Num(const QVariant &value);
// A number field whose not-set value is -32768 (or Null): empty then.
QString Num16(const QVariant &value);
// Item text (value + offset), or item text `defaultText` when the value is
// Null or 255.
QString CodeText(Frame &f, const QVariant &value, int offset, int defaultText);
// A 16-bit number kept as a high and a low byte field, computed in 32 bits
// so it reads 0-65535; a Null byte counts as 0.
int TwoByteNumber(const QVariant &high, const QVariant &low);
// The four fields from `first` on joined by "."; empty when any is Null.
QString DottedAddress(const db::Recordset &rows, int first);
// `count` fields from `first` on as two-digit upper-case hex, joined
// without separator; a Null byte shows "FF".
QString HexBytes(const db::Recordset &rows, int first, int count);
// The tenant-1 station of a port as table 724 holds it (untrimmed); empty
// for no port, a port not in the map, or a Null station.
QString MapStation(Frame &f, const QVariant &port);
// "Cabinet1 - Slot01": the cabinet plus 1, the slot plus 1 in two digits.
QString CabinetSlot(Frame &f, StoredNumber cabinet, StoredNumber slot, const QString &separator);
// The name of a card id in the model's card_define family: text 10000 for
// no card (Null or 255), empty for an id the family lacks.
QString CardName(Frame &f, const QVariant &cardId);

// An entry list of its own: `perLine` entries a line, each line opened
// by `indent`; `flush` writes what is left beyond the indent.
class EntryList {
public:
    EntryList(Frame &f, int perLine, QString indent = QString())
        : f_(f), perLine_(perLine), indent_(std::move(indent)), line_(indent_) {}
    void add(const QString &entry)
    {
        line_ += entry;
        if (++count_ % perLine_ == 0) {
            f_.line(line_);
            line_ = indent_;
        }
    }
    void flush()
    {
        if (line_.size() > indent_.size())
            f_.line(line_);
        line_ = indent_;
    }
    int count() const { return count_; }

private:
    Frame &f_;
    int perLine_;
    QString indent_;
    QString line_;
    int count_ = 0;
};

// The writers of programs 800-999.
void WriteDataOfMmc_800(Frame &f);
void WriteDataOfMmc_820(Frame &f);
void WriteDataOfMmc_830(Frame &f);
void WriteDataOfMmc_8311(Frame &f);
void WriteDataOfMmc_840(Frame &f);
void WriteDataOfMmc_850(Frame &f);
void WriteDataOfMmc_900(Frame &f);

} // namespace dravin::dump
