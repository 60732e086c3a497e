// The display setup without its window: the five sheet colours and the
// alternate-row switch as the window holds them while it is open, what its
// buttons do to them, and how OK stores them (shared state and the OPTION
// settings) and recolours the active sheet.
#pragma once

#include "platform/color/colors.h"

#include <array>
#include <cstdint>
#include <optional>

namespace dravin::app {

// The colours in the order of the window's buttons and swatches.
enum DisplayColorIndex : int {
    ColorFixedBack = 0,
    ColorFixedFore = 1,
    ColorFieldBack = 2,
    ColorFieldFore = 3,
    ColorAlterBack = 4,
    DisplayColorCount = 5,
};

// The colours Default puts back: the desktop scheme's colours.
std::array<int32_t, DisplayColorCount> DefaultDisplayColors();

class DisplaySetup {
public:
    // The window at load: the preview takes the shared colours and switch;
    // nothing is changed yet.
    static DisplaySetup FromState();

    // The preview's colour `index`, which its swatch shows too.
    int32_t color(int index) const { return colors_.at(index); }
    colors::SheetColors sheetColors() const;
    bool useAlter() const { return useAlter_; }
    bool changed() const { return changed_; }
    int32_t savedAlterColor() const { return savedAlter_; }

    // A colour button was pressed: the window counts as changed whatever the
    // colour dialog answers.  `chosen` is the dialog's colour, std::nullopt
    // when it was cancelled (the colour stays).  With the switch off, a new
    // data-cell back colour is the alternate colour too; a new alternate
    // colour is remembered for the switch.
    void chooseColor(int index, std::optional<int32_t> chosen);
    // The alternate-row switch: on brings back the remembered alternate
    // colour, off makes the alternate colour the data-cell back colour.  It
    // does not count as a change.
    void setUseAlter(bool on);
    // Default: the scheme colours and the switch off, counted as a change.
    void restoreDefaults();
    void clearChanged() { changed_ = false; }

    // OK: the five colours and the switch into the shared state and the
    // OPTION settings (colours as signed decimal text, the switch as "True"
    // or "False").
    void store() const;

private:
    std::array<int32_t, DisplayColorCount> colors_{};
    bool useAlter_ = false;
    bool changed_ = false;
    int32_t savedAlter_ = 0;
};

// Recolours the main grid ("grdForm") of the main window's current sheet
// window.  False when there is no current child window or it has no sheet
// grid (the dump window), which leaves everything as it was.
bool ApplyToActiveSheet(const colors::SheetColors &colors);

} // namespace dravin::app
