// A target cell whose meaning depends on a kind cell of the same row (the
// speed-dial tables, the plans, the member lists and the route entries): a
// station port shown as its station number in the tenant, a station group
// kept as its number and shown as the station number of its pseudo-port
// (GroupPortBase + group), a plan number shown "P01" for 0, or a kind that
// carries no value and shows a letter.
//
// The kit's rules hold: a blank cell stores -32768 (none); a station number
// no port of the tenant carries, a group station that is not a pseudo-port
// or a plan text that cannot be read keeps the stored value.
#pragma once

#include "sheet/kit/context.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace dravin::sheet::kit {

enum class TargetIs { StationPort, StationGroup, Plan, Letter };

// The kind codes of each meaning; any other kind is a station port.
struct TargetKinds {
    std::vector<int> groups{};
    std::vector<int> plans{};
    std::vector<std::pair<int, QString>> letters{}; // kind, the letter it shows
};

class TargetByKind {
public:
    explicit TargetByKind(TargetKinds kinds) : kinds_(std::move(kinds)) {}

    TargetIs meaningOf(const QVariant &kind) const;
    // The cell text of a stored target for the row's kind code.
    QString show(RangeContext &ctx, const QVariant &kind, const QVariant &stored) const;
    // The value to store for the trimmed text; nullopt keeps the stored value.
    std::optional<QVariant> store(RangeContext &ctx, const QVariant &kind, const QString &text) const;
    // The letter a kind that carries no value shows; "" for any other kind.
    QString letterOf(const QVariant &kind) const;

private:
    TargetKinds kinds_;
};

} // namespace dravin::sheet::kit
