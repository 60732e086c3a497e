#include "platform/color/colors.h"

#include <QGuiApplication>

namespace dravin::colors {

bool IsSystemColor(int32_t value)
{
    return (static_cast<uint32_t>(value) & kSystemColorFlag) != 0;
}

int32_t SystemColor(int index)
{
    return static_cast<int32_t>(kSystemColorFlag | static_cast<uint32_t>(index));
}

std::optional<PaletteEntry> SystemColorEntry(int index)
{
    using P = QPalette;
    switch (index) {
    case 0: return PaletteEntry{P::Active, P::Button};            // scroll bar
    case 1: return PaletteEntry{P::Active, P::Window};            // desktop
    case 2: return PaletteEntry{P::Active, P::Highlight};         // active title bar
    case 3: return PaletteEntry{P::Inactive, P::Window};          // inactive title bar
    case 4: return PaletteEntry{P::Active, P::Window};            // menu
    case 5: return PaletteEntry{P::Active, P::Base};              // window background
    case 6: return PaletteEntry{P::Active, P::Shadow};            // window frame
    case 7: return PaletteEntry{P::Active, P::WindowText};        // menu text
    case 8: return PaletteEntry{P::Active, P::Text};              // window text
    case 9: return PaletteEntry{P::Active, P::HighlightedText};   // title bar text
    case 10: return PaletteEntry{P::Active, P::Window};           // active border
    case 11: return PaletteEntry{P::Inactive, P::Window};         // inactive border
    case 12: return PaletteEntry{P::Active, P::Dark};             // application workspace
    case 13: return PaletteEntry{P::Active, P::Highlight};        // selection
    case 14: return PaletteEntry{P::Active, P::HighlightedText};  // selected text
    case 15: return PaletteEntry{P::Active, P::Button};           // button face
    case 16: return PaletteEntry{P::Active, P::Mid};              // button shadow
    case 17: return PaletteEntry{P::Disabled, P::Text};           // grey text
    case 18: return PaletteEntry{P::Active, P::ButtonText};       // button text
    case 19: return PaletteEntry{P::Inactive, P::WindowText};     // inactive title text
    case 20: return PaletteEntry{P::Active, P::Light};            // button highlight
    case 21: return PaletteEntry{P::Active, P::Shadow};           // dark 3-D shadow
    case 22: return PaletteEntry{P::Active, P::Midlight};         // 3-D light
    case 23: return PaletteEntry{P::Active, P::ToolTipText};      // tooltip text
    case 24: return PaletteEntry{P::Active, P::ToolTipBase};      // tooltip background
    case 26: return PaletteEntry{P::Active, P::Link};             // hot-tracked item
    case 27: return PaletteEntry{P::Active, P::Highlight};        // active title gradient
    case 28: return PaletteEntry{P::Inactive, P::Window};         // inactive title gradient
    case 29: return PaletteEntry{P::Active, P::Highlight};        // menu highlight
    case 30: return PaletteEntry{P::Active, P::Window};           // menu bar
    default: return std::nullopt;
    }
}

QColor FromBgr(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

int32_t ToBgr(const QColor &colour)
{
    const QColor c = colour.toRgb();
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8)
                                | (static_cast<uint32_t>(c.blue()) << 16));
}

QColor ToQColor(int32_t value, const QPalette &palette)
{
    if (!IsSystemColor(value))
        return FromBgr(static_cast<uint32_t>(value));
    const uint32_t index = static_cast<uint32_t>(value) & ~kSystemColorFlag;
    const auto entry = index <= 0xFF ? SystemColorEntry(static_cast<int>(index)) : std::nullopt;
    if (!entry)
        return QColor(Qt::black);
    return palette.color(entry->group, entry->role);
}

QColor ToQColor(int32_t value)
{
    return ToQColor(value, QGuiApplication::palette());
}

QString ColorText(int32_t value)
{
    return QString::number(value);
}

} // namespace dravin::colors
