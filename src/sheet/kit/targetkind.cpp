#include "sheet/kit/targetkind.h"

#include "sheet/kit/codecs.h"
#include "sheet/portrows.h"

#include "core/storednumber.h"

#include <QRegularExpression>

#include <algorithm>

namespace dravin::sheet::kit {

namespace {

constexpr int kNone = -32768;

bool among(const std::vector<int> &kinds, const QVariant &kind)
{
    return !kind.isNull() && std::find(kinds.begin(), kinds.end(), kind.toInt()) != kinds.end();
}

bool unset(const QVariant &v) { return v.isNull() || v.toInt() == kNone; }

} // namespace

QString TargetByKind::letterOf(const QVariant &kind) const
{
    if (kind.isNull())
        return {};
    for (const auto &[k, letter] : kinds_.letters)
        if (k == kind.toInt())
            return letter;
    return {};
}

TargetIs TargetByKind::meaningOf(const QVariant &kind) const
{
    if (among(kinds_.groups, kind))
        return TargetIs::StationGroup;
    if (among(kinds_.plans, kind))
        return TargetIs::Plan;
    if (!letterOf(kind).isEmpty())
        return TargetIs::Letter;
    return TargetIs::StationPort;
}

QString TargetByKind::show(RangeContext &ctx, const QVariant &kind, const QVariant &stored) const
{
    const TargetIs is = meaningOf(kind);
    if (unset(stored))
        return is == TargetIs::Letter ? letterOf(kind) : QString();
    switch (is) {
    case TargetIs::Plan: return QStringLiteral("P%1").arg(dravin::NumberText(stored, 1), 2, QChar(u'0'));
    case TargetIs::StationGroup: {
        const int base = GroupPortBase(ctx.state.SystemKind);
        const auto port = (StoredNumber(stored) + base).to<int>();
        return base < 0 || !port ? QString() : PortStationText(ctx, *port);
    }
    default: return PortStationText(ctx, stored);   // a value under a letter kind shows like a port
    }
}

std::optional<QVariant> TargetByKind::store(RangeContext &ctx, const QVariant &kind, const QString &text) const
{
    if (text.isEmpty())
        return QVariant(kNone);
    const TargetIs is = meaningOf(kind);
    if (is == TargetIs::Letter && text == letterOf(kind))
        return QVariant(kNone);
    if (is == TargetIs::Plan) {
        static const QRegularExpression form(QStringLiteral("^[Pp]([0-9]{1,5})$"));
        const auto m = form.match(text);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n < 1 || n > 32767)
            return std::nullopt;
        return QVariant(n - 1);
    }
    const int16_t port = StationPort(ctx, text);
    if (port == kNone)
        return std::nullopt;   // no port of the tenant carries that number
    if (is == TargetIs::StationGroup) {
        const int base = GroupPortBase(ctx.state.SystemKind);
        if (base < 0 || port < base)
            return std::nullopt;   // not a station group's pseudo-port
        return QVariant(port - base);
    }
    return QVariant(int(port));
}

} // namespace dravin::sheet::kit
