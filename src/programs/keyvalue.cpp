#include "programs/keyvalue.h"

#include "sheet/kit/context.h"

#include "core/numformat.h"
#include "core/portinfo.h"
#include "core/state.h"
#include "platform/settings/numeric.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace dravin::programs {

namespace {

bool in(int v, std::initializer_list<int> set)
{
    for (int x : set)
        if (x == v)
            return true;
    return false;
}

struct Bases {
    int group;
    int second;
};

Bases basesOf(int16_t kind)
{
    return {app::StationGroupPortBase(kind).value_or(-1), app::TrunkGroupPortBase(kind).value_or(-1)};
}

int subFeatureBase(uint8_t code) { return code == 11 ? 400 : 420; }

int16_t fit16(long long v)
{
    if (v < -32768 || v > 32767)
        throw app::NumberOverflow("key value outside 16 bits");
    return static_cast<int16_t>(v);
}

// A stored value from a difference that may leave 16 bits: such a value
// names nothing, which the stored form says with -32768.
int16_t fitOrNone(long long v) { return v < -32768 || v > 32767 ? int16_t(-32768) : static_cast<int16_t>(v); }

// The port a value stands for under its class.
int16_t portOf(KeyValueClass c, int16_t value, int16_t kind)
{
    const Bases b = basesOf(kind);
    if (c == KeyValueClass::Port)
        return value;
    const int base = c == KeyValueClass::Group ? b.group : b.second;
    if (base < 0)
        throw std::runtime_error("no station groups on this system kind");
    return fit16(static_cast<long long>(value) + base);
}

QString stationOfPort(db::Database &program, int16_t port)
{
    auto rs = program.openRecordset(QStringLiteral("SELECT * FROM 724 WHERE port_no = ?"), {port});
    if (rs->eof())
        return {};
    const QVariant number = rs->value(2);
    if (number.isNull())
        throw std::runtime_error("the port has no station number");
    return number.toString();
}

// Halves go to the even neighbour, as the exchange's tables round.
int16_t plainNumber(const QString &text)
{
    const double v = std::nearbyint(NumericValue(text));
    if (!(v >= -32768.0 && v <= 32767.0))
        throw app::NumberOverflow("key value outside 16 bits");
    return static_cast<int16_t>(v);
}

} // namespace

KeyValueClass KeyValueClassOf(uint8_t code, int16_t kind)
{
    const bool small = kind == 17 || kind == 18;
    if (code == 11 || code == 16) return KeyValueClass::SubFeature;
    if (in(code, {17, 22, 55, 87, 92, 97, 99, 121, 200, 201})) return KeyValueClass::Port;
    if (code == 27 || code == 36) return KeyValueClass::StarDigit;
    if (code == 70 || code == 82) return small ? KeyValueClass::Port : KeyValueClass::Plain;
    if (in(code, {73, 74, 85})) return small ? KeyValueClass::Plain : KeyValueClass::Port;
    if (code == 81) return small ? KeyValueClass::Group : KeyValueClass::Plain;
    if (code == 86) return small ? KeyValueClass::Plain : KeyValueClass::Group;
    if (code == 202) return KeyValueClass::Group;
    if (code == 203) return KeyValueClass::SecondBase;
    if (code == 140) return KeyValueClass::DialCode;
    return KeyValueClass::Plain;
}

int KeyGroupBase(int16_t kind) { return basesOf(kind).group; }
int KeySecondBase(int16_t kind) { return basesOf(kind).second; }

KeyValueSources CurrentKeyValueSources()
{
    app::State &s = app::state();
    if (!s.SheetInfoDb || !s.ProgramDb)
        throw std::runtime_error("no database open");
    return {*s.SheetInfoDb, *s.ProgramDb, s.SystemKind};
}

QString KeyValueToText(const KeyValueSources &src, uint8_t code, int16_t value)
{
    const KeyValueClass c = KeyValueClassOf(code, src.systemKind);
    switch (c) {
    case KeyValueClass::Plain:
        return QString::number(value);
    case KeyValueClass::StarDigit:
        return value == 10 ? QStringLiteral("*") : QString::number(value);
    case KeyValueClass::DialCode:
        return app::DialCodeToText(value);
    case KeyValueClass::SubFeature: {
        const int id = fit16(static_cast<long long>(value) + subFeatureBase(code));
        auto rs = src.layout.openRecordset(QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223 AND id = ?"), {id});
        for (; !rs->eof(); rs->moveNext())
            if (sheet::kit::RowApplies(*rs))
                return rs->value(2).toString().trimmed();
        return {};
    }
    case KeyValueClass::Port:
    case KeyValueClass::Group:
    case KeyValueClass::SecondBase:
        // -32768 is no port: nothing is looked up.
        if (value == -32768)
            return {};
        return stationOfPort(src.program, portOf(c, value, src.systemKind));
    }
    return {};
}

int16_t TextToKeyValue(const KeyValueSources &src, uint8_t code, const QString &text)
{
    const KeyValueClass c = KeyValueClassOf(code, src.systemKind);
    switch (c) {
    case KeyValueClass::Plain:
        return plainNumber(text);
    case KeyValueClass::StarDigit:
        return text == QLatin1String("*") ? 10 : plainNumber(text);
    case KeyValueClass::DialCode:
        return app::TextToDialCode(text).value_or(static_cast<int16_t>(-32768));
    case KeyValueClass::SubFeature: {
        // Every name of the pseudo-program counts; the first applicable row
        // in table order decides.
        auto rs = src.layout.openRecordset(
            QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223 AND lower(name) = lower(?)"), {text});
        for (; !rs->eof(); rs->moveNext())
            if (sheet::kit::RowApplies(*rs))
                return fitOrNone(static_cast<long long>(rs->value(1).toInt()) - subFeatureBase(code));
        return -32768;
    }
    case KeyValueClass::Port:
    case KeyValueClass::Group:
    case KeyValueClass::SecondBase: {
        const Bases b = basesOf(src.systemKind);
        const int base = c == KeyValueClass::Port ? 0 : (c == KeyValueClass::Group ? b.group : b.second);
        if (base < 0)
            return -32768;
        auto rs = src.program.openRecordset(
            QStringLiteral("SELECT * FROM 724 WHERE lower(tenant1_no) = lower(?)"), {text});
        if (rs->eof())
            return -32768;
        return fitOrNone(static_cast<long long>(rs->value(0).toInt()) - base);
    }
    }
    return -32768;
}

} // namespace dravin::programs
