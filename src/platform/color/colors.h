// Colours as the settings and the sheets hold them: a signed 32-bit value in
// the desktop's colour encoding.  0x00BBGGRR is a fixed colour (red in the
// low byte); 0x80000000 plus an index is a colour of the desktop scheme
// (button face, window background, ...), resolved through the palette in
// force when it is drawn.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <optional>

namespace dravin::colors {

inline constexpr uint32_t kSystemColorFlag = 0x80000000u;

// Indexes of the desktop scheme's colours that the tool writes as defaults.
enum SystemColorIndex : int {
    SysWindowBackground = 5,
    SysWindowText = 8,
    SysButtonFace = 15,
    SysButtonText = 18,
};

// True when the value names a colour of the desktop scheme.
bool IsSystemColor(int32_t value);
// The value of the scheme colour `index` (0x80000000 + index).
int32_t SystemColor(int index);

// The palette entry that stands for a scheme colour, or std::nullopt for an
// index the scheme does not have.
struct PaletteEntry {
    QPalette::ColorGroup group = QPalette::Active;
    QPalette::ColorRole role = QPalette::Window;
};
std::optional<PaletteEntry> SystemColorEntry(int index);

// A fixed colour from 0x00BBGGRR (the top byte is ignored) and back.
QColor FromBgr(uint32_t bgr);
int32_t ToBgr(const QColor &colour);

// The colour a value shows: a fixed colour as it is, a scheme colour from
// `palette`; an unknown scheme index shows black.
QColor ToQColor(int32_t value, const QPalette &palette);
// Same, with the application's palette.
QColor ToQColor(int32_t value);

// The stored text of a colour value: its signed decimal text.
QString ColorText(int32_t value);

// The five colours of a sheet grid, in the order the display setup lists
// them.
struct SheetColors {
    int32_t BackColorFixed = 0;
    int32_t ForeColorFixed = 0;
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
    int32_t BackColorAlternate = 0;
    bool operator==(const SheetColors &) const = default;
};

// What a sheet grid offers so that the display setup can recolour it.  The
// grid of a sheet window implements it; the display setup finds the active
// sheet's main grid by its object name and recolours it through this.
class SheetColorTarget {
public:
    virtual ~SheetColorTarget() = default;
    virtual void setSheetColors(const SheetColors &colors) = 0;
};

} // namespace dravin::colors
