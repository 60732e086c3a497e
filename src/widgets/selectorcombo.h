// A combo box whose Click is raised both when the user picks an entry and
// when code selects an entry by its index, as the selector handlers of the
// windows expect.  Writing its text selects silently, and filling the list
// selects nothing: after adding entries to a list without a choice, the
// list index stays -1 until the user or code chooses.
#pragma once

#include <QComboBox>

namespace dravin::grid {

class SelectorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit SelectorCombo(QWidget *parent = nullptr);

    // The chosen entry, -1 for none (also when the text of an editable box
    // is none of the entries).
    int listIndex() const;
    // Chooses the entry (-1 for none) and raises Click, whether or not the
    // choice changed.
    void setListIndex(int index);
    // Code that selects by index goes through setListIndex().
    void setCurrentIndex(int index) { setListIndex(index); }

    int listCount() const { return count(); }
    QString list(int index) const { return itemText(index); }
    // The text shown; writing it chooses the entry with that text, when
    // there is one, without a Click.
    QString text() const { return currentText(); }
    void setText(const QString &text);

signals:
    void Click();

private:
    int indexBeforeInsert_ = -1;
    bool listChanging_ = false;
};

} // namespace dravin::grid
