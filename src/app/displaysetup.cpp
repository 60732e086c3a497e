#include "app/displaysetup.h"

#include "core/mainwindow_api.h"
#include "core/state.h"
#include "platform/settings/settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace dravin::app {

namespace {
const QString OPTION = QStringLiteral("OPTION");
}

std::array<int32_t, DisplayColorCount> DefaultDisplayColors()
{
    using namespace colors;
    return {SystemColor(SysButtonFace), SystemColor(SysButtonText), SystemColor(SysWindowBackground),
            SystemColor(SysWindowText), SystemColor(SysWindowBackground)};
}

DisplaySetup DisplaySetup::FromState()
{
    const State &s = state();
    DisplaySetup d;
    d.colors_ = {s.FixedBackColor, s.FixedForeColor, s.FieldBackColor, s.FieldForeColor, s.AlterBackColor};
    d.useAlter_ = s.UseAlterColor;
    d.savedAlter_ = s.AlterBackColor;
    return d;
}

colors::SheetColors DisplaySetup::sheetColors() const
{
    return {colors_[ColorFixedBack], colors_[ColorFixedFore], colors_[ColorFieldBack], colors_[ColorFieldFore],
            colors_[ColorAlterBack]};
}

void DisplaySetup::chooseColor(int index, std::optional<int32_t> chosen)
{
    if (index < 0 || index >= DisplayColorCount)
        return;
    changed_ = true;
    const int32_t value = chosen.value_or(colors_[index]);
    colors_[index] = value;
    if (index == ColorFieldBack && !useAlter_)
        colors_[ColorAlterBack] = value;
    if (index == ColorAlterBack)
        savedAlter_ = value;
}

void DisplaySetup::setUseAlter(bool on)
{
    useAlter_ = on;
    colors_[ColorAlterBack] = on ? savedAlter_ : colors_[ColorFieldBack];
}

void DisplaySetup::restoreDefaults()
{
    changed_ = true;
    colors_ = DefaultDisplayColors();
    setUseAlter(false);
}

void DisplaySetup::store() const
{
    State &s = state();
    s.FixedBackColor = colors_[ColorFixedBack];
    s.FixedForeColor = colors_[ColorFixedFore];
    s.FieldBackColor = colors_[ColorFieldBack];
    s.FieldForeColor = colors_[ColorFieldFore];
    s.AlterBackColor = colors_[ColorAlterBack];
    s.UseAlterColor = useAlter_;

    const QString key = QString::fromLatin1(settings::kKeyPath) + OPTION;
    settings::SetRegString(key, QStringLiteral("FIXEDBACK"), colors::ColorText(s.FixedBackColor));
    settings::SetRegString(key, QStringLiteral("FIXEDFONT"), colors::ColorText(s.FixedForeColor));
    settings::SetRegString(key, QStringLiteral("FIELDBACK"), colors::ColorText(s.FieldBackColor));
    settings::SetRegString(key, QStringLiteral("FIELDFONT"), colors::ColorText(s.FieldForeColor));
    settings::SetRegString(key, QStringLiteral("ALTERCOLOR"), colors::ColorText(s.AlterBackColor));
    settings::SetRegString(key, QStringLiteral("ALTERNATE"),
                           s.UseAlterColor ? QStringLiteral("True") : QStringLiteral("False"));
}

bool ApplyToActiveSheet(const colors::SheetColors &sheetColors)
{
    MainWindowApi *main = mainWindow();
    QWidget *frame = main ? main->window() : nullptr;
    auto *area = frame ? frame->findChild<QMdiArea *>() : nullptr;
    QMdiSubWindow *child = area ? area->currentSubWindow() : nullptr;
    QWidget *content = child ? child->widget() : nullptr;
    if (!content)
        return false;
    QObject *grid = content->objectName() == QLatin1String("grdForm")
                        ? content
                        : content->findChild<QObject *>(QStringLiteral("grdForm"));
    auto *target = dynamic_cast<colors::SheetColorTarget *>(grid);
    if (!target)
        return false;
    target->setSheetColors(sheetColors);
    return true;
}

} // namespace dravin::app
