#include "core/maincommands.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

namespace dravin::app {

StartSwitch CommandLineSwitch(const QString &commandLine)
{
    if (commandLine.contains(QStringLiteral("/on:"), Qt::CaseSensitive))
        return StartSwitch::OnLine;
    if (commandLine.contains(QStringLiteral("/off"), Qt::CaseSensitive))
        return StartSwitch::OpenFile;
    return StartSwitch::None;
}

bool ChangeLanguage(uint8_t index)
{
    State &s = state();
    if (index == s.LangIndex || !LanguageOffered(index))
        return false;
    if (dialogs::MsgBox(GetLangText(9195), dialogs::Icon::Question, dialogs::Buttons::YesNo) != dialogs::Answer::Yes)
        return false;
    s.LangIndex = index;
    settings::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(index));
    dialogs::MsgBox(GetLangText(9196), dialogs::Icon::Information, dialogs::Buttons::Ok);
    return true;
}

QString HelpFolderName(uint8_t langIndex)
{
    static const std::array<const char *, 11> names = {"eng", "kor", "ger", "por", "nor", "dan",
                                                       "dut", "ita", "spa", "swe", "rus"};
    return QStringLiteral("Help_") + QString::fromLatin1(langIndex < names.size() ? names[langIndex] : "eng");
}

QString HelpPageFileName(int16_t mmc) { return QStringLiteral("%1.html").arg(mmc); }

namespace {

// The help folder of the language, or the English one when the language
// has none.
QDir helpFolder(uint8_t langIndex)
{
    const QDir help(QDir(system::programFolder()).filePath(QStringLiteral("help")));
    const QString own = help.filePath(HelpFolderName(langIndex));
    return QDir(QFileInfo(own).isDir() ? own : help.filePath(HelpFolderName(0)));
}

HelpOpener &helpOpener()
{
    static HelpOpener opener = [](const QUrl &page) { return QDesktopServices::openUrl(page); };
    return opener;
}

} // namespace

QString HelpFilePath(uint8_t langIndex) { return helpFolder(langIndex).filePath(QStringLiteral("index.html")); }

QString HelpPagePath(uint8_t langIndex, int16_t mmc)
{
    const QString page = helpFolder(langIndex).filePath(HelpPageFileName(mmc));
    return QFileInfo(page).isFile() ? page : HelpFilePath(langIndex);
}

HelpOpener SetHelpOpener(HelpOpener opener) { return std::exchange(helpOpener(), std::move(opener)); }

bool OpenHelpPage(const QString &page, QWidget *parent)
{
    if (!QFileInfo(page).isFile()) {
        dialogs::MsgBox(GetLangText(9520) + u'\n' + page, dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {},
                        parent);
        return false;
    }
    return helpOpener() && helpOpener()(QUrl::fromLocalFile(page));
}

QString DefaultCustomerUtilityPath()
{
    return QDir(system::programFolder()).filePath(QStringLiteral("Customer Utils/ravkit"));
}

QString CustomerUtilityPath()
{
    const auto stored = settings::get(QStringLiteral("FORMDEF"), QStringLiteral("CUSTOMER_UTILITY"));
    if (!stored || stored->trimmed().isEmpty())
        return DefaultCustomerUtilityPath();
    return stored->trimmed();
}

std::optional<ReportRequest> ReportFor(int head, int index, int16_t systemKind)
{
    switch (head) {
    case 1:
        switch (index) {
        case 0: return ReportRequest{104, 0, 0};
        case 1: return ReportRequest{100, 0, 1};
        case 2: return ReportRequest{722, 0, 2};
        }
        break;
    case 2:
        switch (index) {
        case 0: return ReportRequest{404, 1, 3};
        case 1: return ReportRequest{static_cast<int16_t>(systemKind == 18 ? 7141 : 714), 1, 4};
        }
        break;
    case 3:
        switch (index) {
        case 0: return ReportRequest{302, 2, 5};
        case 1: return ReportRequest{static_cast<int16_t>(systemKind == 17 || systemKind == 18 ? 6011 : 601), 2, 6};
        case 2: return ReportRequest{604, 2, 7};
        case 3: return ReportRequest{605, 2, 8};
        }
        break;
    case 4:
        switch (index) {
        case 0: return ReportRequest{512, 3, 9};
        case 1: return ReportRequest{606, 3, 10};
        case 2: return ReportRequest{707, 3, 11};
        case 3: return ReportRequest{708, 3, 12};
        case 4: return ReportRequest{728, 3, 13};
        }
        break;
    }
    return std::nullopt;
}

int PaneWidthAfterDrag(int paneWidth, int downX, int upX)
{
    return std::clamp(paneWidth - (downX - upX), kPaneMinTwips, kPaneMaxTwips);
}

} // namespace dravin::app
