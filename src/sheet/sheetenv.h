// What the sheet core sees of one sheet window: the sheet's address, its
// grids, its selectors and labels as plain data, the hidden fields the
// handlers keep, the toolbar buttons the fill turns on and off, and the side
// tables that some sheets keep while they are open (the port and device map,
// the port flag matrix, the key owner lists).
//
// The window owns one SheetEnv, points it at its grid models and binds its
// widgets to the rest; the layout, selector, fill and save procedures work
// on the SheetEnv alone, so they run in tests without a window.
#pragma once

#include "core/portflags.h"
#include "platform/grid/sheetgrid.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace dravin::sheet {

// The address of a sheet: program (or sub-sheet) number, tenant index and
// group index (the zero-based entries of the tenant and group selectors, or
// the number the window derives from the chosen entry for a few programs).
struct SheetSelection {
    int16_t mmc_no = 0;
    int16_t tenant = 0;
    int16_t group = 0;
    bool operator==(const SheetSelection &) const = default;
};

// Program 845 is shown as one of its sub-sheets, chosen by system kind,
// database version and group index; every other number stays.
int16_t SubSheetOf845(int16_t groupIndex, int16_t systemKind, int16_t dbVersion);
// Rewrites sel.mmc_no in place to the sub-sheet the selection shows, when
// the program's registered rules name one (845: by the state's SystemKind
// and DbVersion); returns true when it rewrote.
bool RewriteSubSheet(SheetSelection &sel);

// A selector (combo box) as data.  Click is raised when an entry is chosen
// by its index, by the user (through the window's binding) or by code;
// writing the text, adding entries or clearing raise none.
class SelectorModel : public QObject {
    Q_OBJECT
public:
    explicit SelectorModel(QObject *parent = nullptr) : QObject(parent) {}

    void clear();
    void addItem(const QString &text);
    int listCount() const { return static_cast<int>(entries_.size()); }
    // Entry `index`; an empty text outside the list.
    QString list(int index) const { return entries_.value(index); }
    const QStringList &entries() const { return entries_; }

    // The text shown.  Writing it chooses nothing.
    QString text() const { return text_; }
    void setText(const QString &text);

    // The user's typing: the text shows while the chosen entry stays the
    // one on screen, until Enter or the list chooses an entry.  dropTyping()
    // shows again the text from before the typing, so that the selector
    // never shows a text that is not where the sheet's data belongs.
    void typeText(const QString &text);
    bool typing() const { return typing_; }
    void dropTyping();

    // The chosen entry, -1 for none.  setListIndex chooses (shows its text)
    // and raises Click, whether or not the choice changed.
    int listIndex() const { return index_; }
    void setListIndex(int index);
    // Chooses as setListIndex does without raising Click: a fill that shows
    // a stored value in the selector is no choice of the user's.
    void showListIndex(int index);

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Caption of the selector's label; the label shows when the selector does.
    QString caption() const { return caption_; }
    void setCaption(const QString &caption);

signals:
    void changed();
    void Click();

private:
    QStringList entries_;
    QString text_;
    QString textBeforeTyping_;
    bool typing_ = false;
    int index_ = -1;
    bool visible_ = true;
    bool enabled_ = true;
    QString caption_;
};

// One port of the port and device map while program 724's sheet is open.
struct PortMapEntry {
    uint8_t device = 255;        // device code; 255 no device
    QString tenant1No;           // station number in tenant 1, trimmed; empty for none
    QString tenant2No;
    bool listed = false;         // the port belongs to the site
    bool operator==(const PortMapEntry &) const = default;
};
using PortMap = std::vector<PortMapEntry>;

// One entry of the key sheets' selector: a station port (722) or a keyset (723).
struct KeyOwnerEntry {
    int16_t id = 0;        // 722: port number; 723: keyset number
    uint8_t kind = 0;      // device code of the port or the keyset's device kind
    uint8_t extra = 255;   // number of programmable keys; 255 when unknown
    bool operator==(const KeyOwnerEntry &) const = default;
};
using KeyOwnerList = std::vector<KeyOwnerEntry>;

// Toolbar buttons the core switches, by their position in the toolbar.
enum ToolbarButton : int { ButtonSave = 1, ButtonPrint = 3 };

class SheetEnv : public QObject {
    Q_OBJECT
public:
    explicit SheetEnv(QObject *parent = nullptr) : QObject(parent) {}

    // The sheet grid (never null while the core runs) and the second grid of
    // the few programs that have one (null when the window has none).
    grid::SheetGrid *grdForm = nullptr;
    grid::SheetGrid *grdToll = nullptr;

    SelectorModel cboTenant;
    SelectorModel cboGroup;

    // Hint line above the grid.
    QString lblInfoText;
    bool lblInfoVisible = false;

    // Hidden fields of the window: the sub-sheet number of program 845 and
    // the tenant and group index of the data on screen.
    QString txtTemp;
    QString lblIndex1;
    QString lblIndex2;

    // Enabled state of toolbar buttons the core has set (by position);
    // a button not in the map keeps what the window gave it.
    std::map<int, bool> buttonEnabled;
    void setButtonEnabled(int button, bool enabled);
    bool isButtonEnabled(int button) const;

    // Side tables of the open sheet.
    PortMap portMap;                 // program 724
    app::PortFlagMatrix portFlags;   // programs 304, 314, 433 (and their loaders)
    KeyOwnerList keyStations;        // program 722
    KeyOwnerList keysets;            // program 723
    // Program 999: ports whose station numbers a card change takes away;
    // the save clears them in table 724 with the rest of the card map.
    std::set<int> cardMapClearedPorts;

    // Raised at the end of every core entry point that changed the labels,
    // hint, hidden fields or toolbar, so that the window shows them.
    void notifyChanged() { emit chromeChanged(); }

signals:
    void chromeChanged();
};

} // namespace dravin::sheet
