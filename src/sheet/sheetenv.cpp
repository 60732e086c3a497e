#include "sheet/sheetenv.h"
#include "sheet/kit/cellrules.h"

#include "core/state.h"

namespace dravin::sheet {

int16_t SubSheetOf845(int16_t groupIndex, int16_t systemKind, int16_t dbVersion)
{
    if (systemKind != 38)
        return groupIndex == 0 ? 8450 : 8451;
    if (dbVersion <= 299) {
        if (groupIndex == 0)
            return 8452;
        return groupIndex == 1 ? 8453 : 8454;
    }
    switch (groupIndex) {
    case 0: return 8452;
    case 1:
    case 2:
    case 3: return 8453;
    case 4: return 8454;
    default: return 845;
    }
}

bool RewriteSubSheet(SheetSelection &sel)
{
    const kit::ProgramRules *own = kit::ProgramRulesOf(sel.mmc_no);
    if (!own || !own->shownSheet)
        return false;
    sel.mmc_no = own->shownSheet(sel);
    return true;
}

void SelectorModel::clear()
{
    entries_.clear();
    text_.clear();
    typing_ = false;
    index_ = -1;
    emit changed();
}

void SelectorModel::addItem(const QString &text)
{
    entries_ << text;
    emit changed();
}

void SelectorModel::setText(const QString &text)
{
    typing_ = false;
    text_ = text;
    // The shown text picks the entry that carries it, without a Click.
    index_ = static_cast<int>(entries_.indexOf(text));
    emit changed();
}

void SelectorModel::setListIndex(int index)
{
    showListIndex(index);
    emit Click();
}

void SelectorModel::typeText(const QString &text)
{
    if (!typing_)
        textBeforeTyping_ = text_;
    typing_ = true;
    text_ = text;
    emit changed();
}

void SelectorModel::dropTyping()
{
    if (!typing_)
        return;
    typing_ = false;
    text_ = textBeforeTyping_;
    emit changed();
}

void SelectorModel::showListIndex(int index)
{
    typing_ = false;
    if (index < -1 || index >= listCount())
        index = -1;
    index_ = index;
    text_ = index >= 0 ? entries_[index] : QString();
    emit changed();
}

void SelectorModel::setVisible(bool visible)
{
    visible_ = visible;
    emit changed();
}

void SelectorModel::setEnabled(bool enabled)
{
    enabled_ = enabled;
    emit changed();
}

void SelectorModel::setCaption(const QString &caption)
{
    caption_ = caption;
    emit changed();
}

void SheetEnv::setButtonEnabled(int button, bool enabled) { buttonEnabled[button] = enabled; }

bool SheetEnv::isButtonEnabled(int button) const
{
    const auto it = buttonEnabled.find(button);
    return it == buttonEnabled.end() ? true : it->second;
}

} // namespace dravin::sheet
