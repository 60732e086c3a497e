// The pick list window: a small modal list of the values a cell accepts,
// shown after an invalid input.  Enter, Space or a double click takes the
// selected entry into PickedValue; Escape, any other character key, or the
// window losing the focus closes it without a choice.  The keys that move
// within the list ("!", the double quote, "#", "$", "&", "(" and the digits)
// go to the list.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace dravin::sheet {

// What a typed character does in the pick list window.
enum class PickKey { ToList, Pick, Close };
PickKey PickListKeyAction(int charCode);

class frmCellSelection : public QDialog {
    Q_OBJECT
public:
    explicit frmCellSelection(QWidget *parent = nullptr);

    // Fills the list (kept in the given order, which the caller sorted).
    void setEntries(const QStringList &entries);
    QListWidget *lstCellItem() const { return list_; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void pick();
    void closeWithoutChoice();

    QListWidget *list_ = nullptr;
    bool done_ = false;
};

// Shows the window modally over `parent` with the entries and returns the
// chosen entry ("" when none).  PickedValue is emptied before it shows.
QString ShowPickListWindow(const QStringList &entries, QWidget *parent);

} // namespace dravin::sheet
