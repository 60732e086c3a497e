#include "core/mainmode.h"

#include "core/language.h"
#include "core/state.h"

namespace dravin::app {

namespace {

// A cell of the state table: enabled or disabled, shown or hidden, or left
// to what the user mode decided (Mode).
enum Cell : uint8_t { On, Off, Shown, Hidden, Mode };

struct StateRow {
    MainControl control;
    // SUPER states 1 and 3, 2, 4; ADMIN states 1 and 3, 2, 4.
    std::array<Cell, 6> cells;
};

using C = MainControl;

const StateRow kStateTable[] = {
    {C::FileNew,              {On, Off, Off, Mode, Mode, Mode}},
    {C::FileOpen,             {On, Off, Off, On, Off, Off}},
    {C::FileClose,            {Off, On, Off, Off, On, Off}},
    {C::FileSaveAs,           {Off, On, Off, Off, On, Off}},
    {C::FilePrint,            {Off, On, Off, Off, On, Off}},
    {C::LinkOnLine,           {Shown, Shown, Hidden, Shown, Shown, Hidden}},
    {C::LinkOffLine,          {Hidden, Hidden, Shown, Hidden, Hidden, Shown}},
    {C::LinkDownload,         {Off, Off, On, Off, Off, On}},
    {C::LinkUpload,           {Off, Off, On, Off, Off, On}},
    {C::LinkCommSetup,        {On, On, Off, On, On, Off}},
    {C::LinkModemTest,        {On, On, Off, On, On, Off}},
    {C::OptFileImport,        {Off, On, Off, Off, On, Off}},
    {C::OptFileUpload,        {On, On, On, Mode, Mode, Mode}},
    {C::OptFileUploadOffline, {On, On, Off, Mode, Mode, Mode}},
    {C::OptDbConversion,      {On, Off, Off, Mode, Mode, Mode}},
    {C::OptSelectLanguage,    {On, Off, Off, On, Off, Off}},
    {C::HelpConversionInfo,   {Off, On, Off, Mode, Mode, Mode}},
    {C::CardMenu,             {Off, On, On, Mode, Mode, Mode}},
    {C::ReportMenu,           {Mode, Mode, Mode, Off, On, Off}},
    {C::TbrNew,               {On, Off, Off, Mode, Mode, Mode}},
    {C::TbrOpen,              {On, Off, Off, On, Off, Off}},
    {C::TbrClose,             {Off, On, Off, Off, On, Off}},
    {C::TbrLayout,            {Off, On, On, Off, On, On}},
    {C::TbrOnLine,            {On, On, Off, On, On, Off}},
    {C::TbrOffLine,           {Off, Off, On, Off, Off, On}},
    {C::TbrUpload,            {Off, Off, On, Off, Off, On}},
    {C::TbrDownload,          {Off, Off, On, Off, Off, On}},
    {C::TbrCard,              {Off, On, On, Mode, Mode, Mode}},
    {C::TbrProgramFiles,      {On, On, Off, Mode, Mode, Mode}},
    {C::TbrSetup,             {On, On, Off, On, On, Off}},
    {C::TreePane,             {Off, On, On, Off, On, On}},
};

// What the user mode alone decides, in every state.
void applyUserMode(std::map<MainControl, ControlSetting> &out, bool admin)
{
    out[C::TbrUtilitySeparator].visible = admin;
    out[C::TbrCustomerUtility].visible = admin;
    out[C::ReportMenu].visible = admin;
    if (!admin)
        return;
    for (C c : {C::CardMenu, C::FileNew, C::OptFileUpload, C::OptFileUploadOffline, C::OptDbConversion,
                C::HelpConversionInfo, C::TbrNew, C::TbrCard, C::TbrProgramFiles})
        out[c].enabled = false;
}

QString itemName(int programNo, int16_t textId)
{
    State &s = state();
    if (!s.SheetInfoDb || !s.SheetInfoDb->isOpen())
        return {};
    try {
        s.SqlText = QStringLiteral("SELECT * FROM %1 WHERE mmc_no = %2")
                        .arg(db::Database::quoteName(s.ItemTable)).arg(programNo);
        auto rs = s.SheetInfoDb->openRecordset(s.SqlText);
        return GetItemText(*rs, textId);
    } catch (const db::DbError &) {
        // A missing item table leaves the name empty.
        return {};
    }
}

QString linkDescription()
{
    const State &s = state();
    switch (s.LinkKind) {
    case 0:
        return GetLangText(6044) + QStringLiteral(" : COM ") + QString::number(s.ComPort) + QStringLiteral(" - ")
            + QString::number(s.BaudRate) + QStringLiteral(".8.None.1");
    case 1:
        return GetLangText(6045) + QStringLiteral(" : ") + s.RemoteTelNo;
    case 2:
        return GetLangText(6046) + QStringLiteral(" : ") + s.IpAddress;
    default:
        return {};
    }
}

} // namespace

std::map<MainControl, ControlSetting> MainModeControls(int mode, uint8_t userMode, int16_t systemKind)
{
    std::map<MainControl, ControlSetting> out;
    const bool admin = userMode != 0;
    applyUserMode(out, admin);

    int column;
    switch (mode) {
    case 1: case 3: column = 0; break;
    case 2: column = 1; break;
    case 4: column = 2; break;
    default: return out;
    }
    if (admin)
        column += 3;
    for (const StateRow &row : kStateTable) {
        ControlSetting &setting = out[row.control];
        switch (row.cells[static_cast<size_t>(column)]) {
        case On: setting.enabled = true; break;
        case Off: setting.enabled = false; break;
        case Shown: setting.visible = true; break;
        case Hidden: setting.visible = false; break;
        case Mode: break;
        }
    }
    if (admin && mode == 2)
        out[C::ReportDidTranslation].enabled = systemKind != 17;
    return out;
}

QString SystemLetter(int systemKind)
{
    switch (systemKind) {
    case 1: case 9: return QStringLiteral("B");
    case 2: case 6: case 10: case 14: return QStringLiteral("E");
    case 3: case 7: case 11: case 15: return QStringLiteral("H");
    case 4: return QStringLiteral("M");
    case 5: case 13: return QStringLiteral("S");
    case 8: return QStringLiteral("L");
    case 12: return QStringLiteral("R");
    case 16: return QStringLiteral("F");
    default: return QStringLiteral("V");
    }
}

QString VersionLabel(int systemKind, int version)
{
    return QStringLiteral("  ( %1%2.%3 )")
        .arg(SystemLetter(systemKind))
        .arg(version / 100)
        .arg(version % 100, 2, 10, QLatin1Char('0'));
}

QString CountryName() { return itemName(812, state().CountryCode); }
QString SystemName() { return itemName(1000, state().SystemKind); }

std::optional<std::array<QString, 4>> MainStatusTexts(int mode)
{
    const State &s = state();
    const QString country = CountryName();
    const QString system = SystemName();
    const QString label = VersionLabel(s.SystemKind, s.OnLine ? s.SystemVersion : s.DbVersion);
    switch (mode) {
    case 1: case 3:
        return std::array<QString, 4>{GetLangText(6040), GetLangText(6041), GetLangText(6040), GetLangText(6040)};
    case 2:
        return std::array<QString, 4>{GetLangText(6042), s.DbFilePath + label, country, system};
    case 4:
        return std::array<QString, 4>{GetLangText(6043), linkDescription() + label, country, system};
    default:
        return std::nullopt;
    }
}

} // namespace dravin::app
