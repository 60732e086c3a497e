// The decisions behind the main window's commands that need no window: the
// start-up switches, the language change, the help file, the customer
// utility, the report of each Report entry and the tree pane's width after a
// splitter drag.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QUrl;
class QWidget;

namespace dravin::app {

// What the command line asks for at start: "/on:" goes on line at once,
// else "/off" opens a file; both matched with exact case anywhere in the line.
enum class StartSwitch { None, OnLine, OpenFile };
StartSwitch CommandLineSwitch(const QString &commandLine);

// The language menu's choice: asks the question, stores USE_LANG and says
// so.  Returns true when the language changed and the tool must end now;
// false when the choice is the language in use or the user said No.
bool ChangeLanguage(uint8_t index);

// The help of a language is a folder of HTML pages beside the program,
// help/Help_<language>/ ("Help_eng", "Help_kor", "Help_dan", ...): index.html
// is its contents, <number>.html the page of a program.  The build writes one
// for every language the menu offers.
QString HelpFolderName(uint8_t langIndex);
QString HelpPageFileName(int16_t mmc);
// The contents page of the language's help; the English one when the
// language has no help of its own.
QString HelpFilePath(uint8_t langIndex);
// The page of program `mmc` in the language's help (the English help when
// the language has none); the contents page when the help has no page for
// the program.
QString HelpPagePath(uint8_t langIndex, int16_t mmc);

// Opens a help page.  The tool puts in its own help window at start-up
// (app/windows.h), so help needs no outside viewer; until then the page goes
// to the desktop's viewer.  Replaceable (tests read the address); returns
// whether it was opened.
using HelpOpener = std::function<bool(const QUrl &page)>;
HelpOpener SetHelpOpener(HelpOpener opener);
// Opens `page` with the opener in force, or says (text 9520 and the path)
// that it is missing.
bool OpenHelpPage(const QString &page, QWidget *parent);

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
