#include "programs/cardview.h"

#include "programs/cardmap.h"

#include "core/language.h"

namespace dravin::programs {

namespace {

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A card or device value that names nothing: Null or 255.
bool empty(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

} // namespace

int CardViewModel::Slot38(int row)
{
    static const int kSlotOfRow[] = {0, 2, 4, 5, 6, 7};
    return between(row, 0, 5) ? kSlotOfRow[row] : -1;
}

void CardViewModel::load(db::Database &program, db::Database &layout, int16_t systemKind)
{
    kind_ = systemKind;
    slots_.clear();
    portRows_.clear();
    cards_.clear();
    devices_.clear();
    if (program.tableExists(QStringLiteral("999"))) {
        auto rs = program.openRecordset(QStringLiteral("SELECT * FROM [999]"));
        for (; !rs->eof(); rs->moveNext())
            slots_.append({rs->value(0).toInt(), rs->value(1).toInt(), rs->value(2)});
    }
    if (program.tableExists(QStringLiteral("9991"))) {
        auto rs = program.openRecordset(QStringLiteral("SELECT * FROM [9991]"));
        for (; !rs->eof(); rs->moveNext()) {
            if (rs->value(2).isNull() || rs->value(3).isNull() || rs->value(4).isNull())
                portRows_.append({rs->value(0).toInt(), rs->value(1), -1, -1, -1});
            else
                portRows_.append({rs->value(0).toInt(), rs->value(1), rs->value(2).toInt(), rs->value(3).toInt(),
                                  rs->value(4).toInt()});
        }
    }
    {
        auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ?"),
                                       {CardFamily(systemKind)});
        for (; !rs->eof(); rs->moveNext())
            cards_.append({rs->value(0).toInt(), rs->value(1).toString()});
    }
    {
        auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM device_define"));
        for (; !rs->eof(); rs->moveNext())
            devices_.append({rs->value(0).toInt(), rs->value(1).toString()});
    }

    const bool three = between(kind_, 5, 8) || between(kind_, 34, 37);
    cabinets_ = three ? 3 : 1;
    buttons_ = {};
    auto setCard = [this](SlotButton &b, const std::optional<int> &card) {
        b.visible = true;
        if (!card) {
            b.caption.clear();
            b.enabled = false;
            b.tone = Tone::ButtonFace;
        } else {
            b.caption = cardName(card);
            b.enabled = true;
            b.tone = Tone::Card;
        }
    };
    rowLabels_.clear();
    if (kind_ == 38) {
        rowLabels_ = {QStringLiteral("XUQ"), QStringLiteral("ZYQ"), QStringLiteral("EXP"), QStringLiteral("EXP"),
                      QStringLiteral("OPT"), QStringLiteral("MISC")};
        for (int row = 0; row < 6; ++row)
            setCard(buttons_[static_cast<size_t>(row)], cardAt(0, Slot38(row), true));
    } else {
        for (int r = 1; r <= 10; ++r)
            rowLabels_ << QString::number(r);
        for (int c = 0; c < cabinets_; ++c)
            for (int j = 0; j < 10; ++j)
                setCard(buttons_[static_cast<size_t>(c * 10 + j)], cardAt(c, j));
    }

    // Fixed control slots.
    auto control = [this](int index, const char *caption) {
        SlotButton &b = buttons_[static_cast<size_t>(index)];
        b.caption = QString::fromLatin1(caption);
        b.visible = true;
        b.enabled = true;
        b.tone = Tone::ControlSlot;
    };
    const bool second = between(kind_, 30, 37);
    if (between(kind_, 1, 4) || between(kind_, 30, 33)) {
        control(9, second ? "KVX2" : "KVX");
    } else if (three) {
        control(8, second ? "ZVX2" : "ZVX");
        control(9, second ? "KVX2" : "KVX");
        control(19, second ? "JVX2" : "JVX");
        control(29, second ? "JVX2" : "JVX");
    } else if (kind_ == 21) {
        for (int j = 6; j <= 9; ++j) {
            SlotButton &b = buttons_[static_cast<size_t>(j)];
            b.caption = app::GetLangText(9142);
            b.enabled = false;
            b.tone = Tone::ButtonFace;
        }
    }

    ports_ = QStringList(kPorts, QString());
    cabinet_ = 0;
    fillPorts(0);
}

void CardViewModel::click(int index)
{
    if (!between(index, 0, kButtons - 1))
        return;
    const SlotButton &b = buttons_[static_cast<size_t>(index)];
    if (!b.visible || !b.enabled)
        return;
    fillPorts(index);
}

void CardViewModel::fillPorts(int index)
{
    cabinet_ = index / 10;
    int slot = index - 10 * cabinet_;
    if (kind_ == 38)
        slot = Slot38(index);
    for (int p = 0; p < kPorts; ++p)
        ports_[p] = portDevice(cabinet_, slot, p);
    if (kind_ == 38) {
        if (slot == 0) {
            ports_[3] = ports_[4];
            ports_[4].clear();
        }
        return;
    }
    if (!(between(kind_, 1, 8) || between(kind_, 30, 37)))
        return;

    const bool three = between(kind_, 5, 8) || between(kind_, 34, 37);
    auto clearFrom3 = [this] {
        for (int p = 3; p < kPorts; ++p)
            ports_[p].clear();
    };
    if (index == 9 && three) {
        ports_[0] = cardName(cardAt(0, 8));
        ports_[1] = QStringLiteral("KYF");
        ports_[2] = QStringLiteral("YIX");
        clearFrom3();
    } else if ((index == 9 && !three) || (index == 8 && three) || (three && (index == 19 || index == 29))) {
        for (int i = 0; i < 3; ++i)
            ports_[i] = cardName(cardAt(cabinet_, 9 + i));
        clearFrom3();
    }
    if (ports_[0] == QLatin1String("MISC") || ports_[1] == QLatin1String("MISC") || ports_[2] == QLatin1String("MISC")) {
        for (int k = 0; k < 8; ++k)
            ports_[16 + k] = portNumberDevice(cabinet_ * 200 + 192 + k);
        for (int p = 24; p < kPorts; ++p)
            ports_[p].clear();
    }
}

std::optional<int> CardViewModel::cardAt(int cabinet, int slot, bool anyCabinet) const
{
    for (const SlotRow &r : slots_)
        if ((anyCabinet || r.cabinet == cabinet) && r.slot == slot)
            return empty(r.card) ? std::nullopt : std::optional<int>(r.card.toInt());
    return std::nullopt;
}

// The first card row of the family with the id; an id no row names shows
// empty.
QString CardViewModel::cardName(const std::optional<int> &card) const
{
    if (!card)
        return {};
    for (const auto &c : cards_)
        if (c.first == *card)
            return c.second;
    return {};
}

QString CardViewModel::deviceName(const QVariant &device) const
{
    if (empty(device))
        return {};
    for (const auto &d : devices_)
        if (d.first == device.toInt())
            return d.second;
    return {};
}

QString CardViewModel::portDevice(int cabinet, int slot, int circuit) const
{
    for (const PortRow &r : portRows_)
        if (r.cabinet == cabinet && r.slot == slot && r.circuit == circuit)
            return deviceName(r.device);
    return {};
}

QString CardViewModel::portNumberDevice(int port) const
{
    for (const PortRow &r : portRows_)
        if (r.port == port)
            return deviceName(r.device);
    return {};
}

} // namespace dravin::programs
