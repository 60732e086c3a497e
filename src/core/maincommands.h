// The decisions behind the main window's commands that need no window: the
// start-up switches, the language change, the help file, the customer
// utility, the report of each Report entry and the tree pane's width after a
// splitter drag.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace dravin::app {

// What the command line asks for at start: "/on:" goes on line at once,
// else "/off" opens a file; both matched with exact case anywhere in the line.
enum class StartSwitch { None, OnLine, OpenFile };
StartSwitch CommandLineSwitch(const QString &commandLine);

// The language menu's choice: asks the question, stores USE_LANG and says
// so.  Returns true when the language changed and the tool must end now;
// false when the choice is the language in use or the user said No.
bool ChangeLanguage(uint8_t index);

// The help file of a language: help/Help_kor.hlp beside the program for
// Korean (1), help/Help_eng.hlp for every other language.
QString HelpFilePath(uint8_t langIndex);

// Where the customer utility is started from: the setting FORMDEF
// CUSTOMER_UTILITY, by default "Customer Utils/ravkit" in the program's
// folder, where an installation puts the utility beside the tool.
QString CustomerUtilityPath();
QString DefaultCustomerUtilityPath();

// The report of an entry of the Report menu: `head` 1 to 4 (Extension,
// Trunk, Group reports, Tables), `index` the entry under it.
struct ReportRequest {
    int16_t program = 0;
    uint8_t group = 0;
    uint8_t report = 0;
    bool operator==(const ReportRequest &) const = default;
};
std::optional<ReportRequest> ReportFor(int head, int index, int16_t systemKind);

// The tree pane's width (twips) after the splitter was dragged from `downX`
// to `upX`: it follows the mouse, kept within 1800 and 4800.
int PaneWidthAfterDrag(int paneWidth, int downX, int upX);
inline constexpr int kPaneMinTwips = 1800;
inline constexpr int kPaneMaxTwips = 4800;

} // namespace dravin::app
