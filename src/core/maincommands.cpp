#include "core/maincommands.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/system/paths.h"

#include <QDir>
#include <algorithm>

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

QString HelpFilePath(uint8_t langIndex)
{
    const QString name = langIndex == 1 ? QStringLiteral("Help_kor.hlp") : QStringLiteral("Help_eng.hlp");
    return QDir(system::programFolder()).filePath(QStringLiteral("help/") + name);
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
