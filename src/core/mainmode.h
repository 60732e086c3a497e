// What the main window's state machine decides, without the window: which
// menu entries and toolbar buttons are enabled and visible in each state and
// user mode, and the status bar's texts.  The window applies the result to
// its controls (mdiDravin::SetMainMode).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace dravin::app {

// The controls the state machine sets.
enum class MainControl {
    FileNew, FileOpen, FileClose, FileSaveAs, FilePrint,
    LinkOnLine, LinkOffLine, LinkDownload, LinkUpload, LinkCommSetup, LinkModemTest,
    OptFileImport, OptFileUpload, OptFileUploadOffline, OptDbConversion, OptSelectLanguage,
    HelpConversionInfo,
    CardMenu, ReportMenu, ReportDidTranslation,
    TbrNew, TbrOpen, TbrClose, TbrLayout, TbrOnLine, TbrOffLine, TbrUpload, TbrDownload, TbrCard,
    TbrProgramFiles, TbrSetup, TbrUtilitySeparator, TbrCustomerUtility,
    TreePane,
};

// What a state sets on one control; an empty member is left as it was.
struct ControlSetting {
    std::optional<bool> enabled;
    std::optional<bool> visible;
    bool operator==(const ControlSetting &) const = default;
};

// The settings of the controls for a state (1 start, 2 file open, 3 file
// closed, 4 on line; any other number sets only what the user mode decides)
// and user mode (0 SUPER, else ADMIN).  `systemKind` decides the entry DID
// Translation of the Report menu in ADMIN state 2.
std::map<MainControl, ControlSetting> MainModeControls(int mode, uint8_t userMode, int16_t systemKind);

// The one letter of a system kind in the version label.
QString SystemLetter(int systemKind);
// "  ( V3.75 )": the letter and the version as hundreds and two digits.
QString VersionLabel(int systemKind, int version);

// Panels 1 to 4 of the status bar for a state, from the shared state (file
// path, link settings, versions, country and system names); std::nullopt for
// a state that writes no panel.
std::optional<std::array<QString, 4>> MainStatusTexts(int mode);

// The country's and the system's names of the site (item texts of programs
// 812 and 1000 in the language's item table); empty when there is none.
QString CountryName();
QString SystemName();

} // namespace dravin::app
