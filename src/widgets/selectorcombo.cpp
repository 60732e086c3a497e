#include "widgets/selectorcombo.h"

#include <QAbstractItemModel>

namespace dravin::grid {

SelectorCombo::SelectorCombo(QWidget *parent) : QComboBox(parent)
{
    // The user's choice from the list or by the arrow keys.
    connect(this, &QComboBox::activated, this, [this](int) { emit Click(); });

    // Qt chooses the first entry when entries go into an empty list; keep
    // the list without a choice, as it was, and raise nothing.
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        indexBeforeInsert_ = currentIndex();
        listChanging_ = true;
    });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this] {
        if (listChanging_ && indexBeforeInsert_ < 0 && currentIndex() >= 0) {
            const QString shown = isEditable() ? currentText() : QString();
            QComboBox::setCurrentIndex(-1);
            if (isEditable())
                setEditText(shown);
        }
        listChanging_ = false;
    });
}

int SelectorCombo::listIndex() const
{
    const int i = currentIndex();
    if (isEditable() && i >= 0 && itemText(i) != currentText())
        return findText(currentText(), Qt::MatchExactly);
    return i;
}

void SelectorCombo::setListIndex(int index)
{
    QComboBox::setCurrentIndex(index);
    emit Click();
}

void SelectorCombo::setText(const QString &text)
{
    if (isEditable()) {
        const int i = findText(text, Qt::MatchExactly);
        if (i >= 0)
            QComboBox::setCurrentIndex(i);
        setEditText(text);
        return;
    }
    QComboBox::setCurrentIndex(findText(text, Qt::MatchExactly));
}

} // namespace dravin::grid
