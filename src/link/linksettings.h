// The link settings window's state and rules, without widgets: the link
// kind, the serial port and speed, the current entry (the number the modem
// dials or the exchange's LAN address), and the two books kept in the link
// database's comm_info (kind 2: the modem phone book, kind 1: the LAN
// address book).  OK stores the settings in COMMSETUP and the link's
// values; Add, Update and Delete write the books at once.  Every value
// reaches the database as a bound value, so a name is kept as typed.
//
// The window (app/frmlink) binds its widgets to this model; its grids show
// `book` and the entry cells.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace dravin::link {

struct BookEntry {
    QString name;
    QString number;   // a telephone number, or an IP address
    bool operator==(const BookEntry &) const = default;
};

// The speeds the window offers.
QStringList LinkBaudRates();
// The machine's serial ports (device names), in QSerialPortInfo's order.
QStringList MachineSerialPorts();

class LinkSettings {
public:
    // --- the window (settings) ---
    void Form_Load();
    void optLink_Click(int kind);
    // Fills `book` and the current-entry labels for LinkChoice.
    void DispCommInfoIntoGrid();
    void cmdOk_Click();
    // True when Close would lose a change (and asks first).
    bool CloseAsks() const;
    // Close: asks when something would be lost; Yes stores.  True when the
    // window closes.
    bool cmdClose_Click();

    // --- the books ---
    void cmdAdd_Click();
    bool EntryKeyAccepted(int row, QChar key, const QString &editorText) const;
    // After an edit of the entry grid's row: a LAN address, typed dotted or
    // as twelve digits, is shown dotted; one that is no address is emptied
    // with a message that says what the field takes.
    void EntryAfterEdit(int row);
    // Whether the modem's hint (a comma makes a pause) applies.
    bool ModemHintShown() const { return LinkChoice == 1; }
    void BookClick(int row, int col);
    bool BookKeyAccepted(int col, QChar key, const QString &editorText) const;
    // After an edit of book cell (row, col), whose text is in `book`: puts
    // KeptCellText back when the text is refused.
    void BookAfterEdit(int row, int col);
    void cmdSelect_Click();
    // Asks for a name; the row found (1-based data row) or nullopt.
    std::optional<int> cmdFind_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();

    // The text of book cell (row, col): row 1.. the entries, col 1 the
    // name, 2 the number.
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString &text);

    // Window state.
    uint8_t LinkChoice = 0;
    std::array<QString, 3> CurrentEntry;
    QString lblAddr, lblTel;
    std::array<QString, 2> lblTemp;   // the chosen entry: name, number
    QString KeptCellText;
    bool EntryValid = true;
    std::array<int, 4> AddressPart{};
    QStringList ports;        // the port list
    int portIndex = 0;
    QString rateText;
    QList<BookEntry> book;    // the book grid's data rows
    int currentRow = 0;       // the book grid's cursor (0: the header)
    int currentCol = 0;
    QString entryName;        // the entry grid's two cells
    QString entryValue;
    bool bookButtonsEnabled = false;
    bool findEnabled = false;
    bool closed = false;

private:
    int bookKind() const { return LinkChoice == 2 ? 1 : 2; }
    QString &liveValue();
};

} // namespace dravin::link
