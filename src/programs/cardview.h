// What the card configuration view shows, without a window: the cabinets
// and their slot buttons (caption, enabled, colour) from table 999, and the
// 32 port labels of the slot last clicked from table 9991.  Read only; the
// window binds its buttons and labels to it.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

namespace dravin::programs {

class CardViewModel {
public:
    enum class Tone { Card, ControlSlot, ButtonFace };
    struct SlotButton {
        QString caption;
        bool visible = false;
        bool enabled = false;
        Tone tone = Tone::ButtonFace;
    };
    static constexpr int kButtons = 30;   // cabinet * 10 + row
    static constexpr int kPorts = 32;

    // Reads the card map of `program` (tables 999 and 9991), the card rows of
    // the site's card family and the device names of `layout`, lays the
    // buttons out for `systemKind` and clicks the first button.  Missing
    // tables read as an empty card map.
    void load(db::Database &program, db::Database &layout, int16_t systemKind);

    // The number of cabinet columns shown (3 on the three-cabinet kinds, else
    // 1) and of slot rows (6 on system kind 38, else 10), with the labels of
    // the rows.
    int cabinetsShown() const { return cabinets_; }
    int rowsShown() const { return rowLabels_.size(); }
    const QStringList &rowLabels() const { return rowLabels_; }

    const SlotButton &button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    // A click of an enabled button: the port labels show that slot's ports.
    // A disabled or hidden button cannot be clicked: nothing changes.
    void click(int index);
    const QStringList &ports() const { return ports_; }
    int selectedCabinet() const { return cabinet_; }

    // Slot number of a button row on system kind 38 (rows 0-5).
    static int Slot38(int row);

private:
    struct SlotRow {
        int cabinet;
        int slot;
        QVariant card;
    };
    struct PortRow {
        int port;
        QVariant device;
        int cabinet;
        int slot;
        int circuit;
    };
    void fillPorts(int index);
    std::optional<int> cardAt(int cabinet, int slot, bool anyCabinet = false) const;
    QString cardName(const std::optional<int> &card) const;
    QString deviceName(const QVariant &device) const;
    QString portDevice(int cabinet, int slot, int circuit) const;
    QString portNumberDevice(int port) const;

    int16_t kind_ = 0;
    int cabinets_ = 1;
    int cabinet_ = 0;
    QStringList rowLabels_;
    std::array<SlotButton, kButtons> buttons_{};
    QStringList ports_;
    QVector<SlotRow> slots_;
    QVector<PortRow> portRows_;
    QVector<QPair<int, QString>> cards_;     // card family rows in table order
    QVector<QPair<int, QString>> devices_;   // device_define in table order
};

} // namespace dravin::programs
