#include "link/linksettings.h"

#include "core/ipaddress.h"
#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace dravin::link {

namespace {

const QString kCommSetup = QStringLiteral("COMMSETUP");
constexpr int kBookRowsVisible = 10;
constexpr int kAddressLength = 15;   // "255.255.255.255"
constexpr int kTextSettingsChanged = 32760;
constexpr int kTextAddressForm = 32761;

void setReg(const QString &name, const QString &value) { settings::set(kCommSetup, name, value); }

using dialogs::Answer;
using dialogs::Buttons;
using dialogs::Icon;

QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }

// The numeric value of a text as the window reads it: its leading digits.
int leadingNumber(const QString &t)
{
    int v = 0;
    for (const QChar c : t.trimmed()) {
        if (!c.isDigit())
            break;
        v = qMin(v * 10 + c.digitValue(), 100000);
    }
    return v;
}

} // namespace

QStringList LinkBaudRates()
{
    return {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
            QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")};
}

QStringList MachineSerialPorts()
{
    QStringList out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        out << info.systemLocation();
    return out;
}

QString &LinkSettings::liveValue()
{
    app::State &st = app::state();
    return LinkChoice == 2 ? st.IpAddress : st.RemoteTelNo;
}

void LinkSettings::Form_Load()
{
    const app::State &st = app::state();
    CurrentEntry = {QString(), st.RemoteTelNo, st.IpAddress};
    ports = MachineSerialPorts();
    // The port in use stays in the list even when the machine does not
    // list it (a port named in the settings).
    const auto named = settings::get(kCommSetup, QStringLiteral("COMPORTNAME"));
    if (named && !named->trimmed().isEmpty() && !ports.contains(named->trimmed()))
        ports << named->trimmed();
    portIndex = named && ports.contains(named->trimmed()) ? int(ports.indexOf(named->trimmed()))
                                                          : qBound(0, st.ComPort - 1, qMax(0, int(ports.size()) - 1));
    rateText = QString::number(st.SetupBaudRate);
    optLink_Click(st.LinkKind <= 2 ? st.LinkKind : 0);
    EntryValid = true;
}

void LinkSettings::optLink_Click(int kind)
{
    LinkChoice = static_cast<uint8_t>(qBound(0, kind, 2));
    DispCommInfoIntoGrid();
}

void LinkSettings::DispCommInfoIntoGrid()
{
    book.clear();
    currentRow = 0;
    currentCol = 0;
    if (LinkChoice == 0) {
        findEnabled = false;
        return;
    }
    app::State &st = app::state();
    if (st.LinkDb) {
        auto rs = st.LinkDb->openRecordset(QStringLiteral("SELECT * FROM comm_info WHERE kind = ?"), {bookKind()});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            book << BookEntry{rs->value(QStringLiteral("address")).toString(), rs->value(QStringLiteral("port")).toString()};
    }
    if (book.isEmpty()) {
        CurrentEntry[LinkChoice].clear();
        liveValue().clear();
    }
    lblAddr.clear();
    lblTel.clear();
    if (!CurrentEntry[LinkChoice].isEmpty()) {
        for (const BookEntry &e : book) {
            if (e.number == CurrentEntry[LinkChoice]) {
                lblAddr = e.name.trimmed();
                lblTel = CurrentEntry[LinkChoice];
                break;
            }
        }
    }
    findEnabled = book.size() > kBookRowsVisible;
}

void LinkSettings::cmdOk_Click()
{
    app::State &st = app::state();
    st.LinkKind = LinkChoice;
    setReg(QStringLiteral("LINKKIND"), QString::number(LinkChoice));
    if (LinkChoice == 2) {
        st.IpAddress = lblTel.trimmed();
        setReg(QStringLiteral("IP_Addr"), st.IpAddress);
    } else {
        st.ComPort = static_cast<int16_t>(portIndex + 1);
        st.BaudRate = leadingNumber(rateText);
        setReg(QStringLiteral("BAUDRATE"), QString::number(st.BaudRate));
        setReg(QStringLiteral("COMPORT"), QString::number(st.ComPort));
        if (portIndex >= 0 && portIndex < ports.size())
            setReg(QStringLiteral("COMPORTNAME"), ports.at(portIndex));
        if (LinkChoice == 1) {
            st.RemoteTelNo = lblTel.trimmed();
            setReg(QStringLiteral("RMTTELNO"), st.RemoteTelNo);
        }
        st.SetupBaudRate = st.BaudRate;
    }
    closed = true;
}

bool LinkSettings::CloseAsks() const
{
    const app::State &st = app::state();
    const bool settingsSame = st.LinkKind == LinkChoice && leadingNumber(rateText) == st.BaudRate
                              && st.ComPort == portIndex + 1;
    const bool entrySame = LinkChoice == 0 || (LinkChoice == 1 && lblTel.trimmed() == st.RemoteTelNo)
                           || (LinkChoice == 2 && lblTel.trimmed() == st.IpAddress);
    return !(settingsSame && entrySame);
}

bool LinkSettings::cmdClose_Click()
{
    if (CloseAsks()
        && dialogs::MsgBox(text(kTextSettingsChanged), Icon::Question, Buttons::YesNo, text(2011)) == Answer::Yes) {
        cmdOk_Click();
        return true;
    }
    closed = true;
    return true;
}

// --- the books ------------------------------------------------------------------

void LinkSettings::cmdAdd_Click()
{
    if (!EntryValid)
        return;
    const QString name = entryName.trimmed();
    if (name.isEmpty()) {
        dialogs::MsgBox(text(2005), Icon::Information);
        return;
    }
    const QString value = entryValue.trimmed();
    if (value.isEmpty()) {
        dialogs::MsgBox(text(2000), Icon::Information);
        return;
    }
    app::State &st = app::state();
    if (!st.LinkDb)
        return;
    const QVariant existing = st.LinkDb->scalar(
        QStringLiteral("SELECT count(*) FROM comm_info WHERE kind = ? AND address = ?"), {bookKind(), name});
    if (existing.toInt() > 0
        && dialogs::MsgBox(text(2002) + QStringLiteral("\r\n") + text(2004), Icon::Question, Buttons::YesNo, text(2003))
               != Answer::Yes) {
        entryName.clear();
        return;
    }
    const QString stored = LinkChoice == 2 ? QStringLiteral("%1.%2.%3.%4")
                                                 .arg(AddressPart[0])
                                                 .arg(AddressPart[1])
                                                 .arg(AddressPart[2])
                                                 .arg(AddressPart[3])
                                           : value;
    try {
        st.LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, ?)"),
                           {name, stored, bookKind()});
    } catch (const db::DbError &e) {
        // A name or number longer than the book's columns hold.
        dialogs::MsgBox(app::DbErrorText(e), Icon::Warning);
        return;
    }
    if (dialogs::MsgBox(text(2001), Icon::Question, Buttons::YesNo) == Answer::Yes) {
        lblAddr = name;
        lblTel = stored;
        liveValue() = stored;
        CurrentEntry[LinkChoice] = stored;
    }
    entryName.clear();
    entryValue.clear();
    DispCommInfoIntoGrid();
    bookButtonsEnabled = false;
}

bool LinkSettings::EntryKeyAccepted(int row, QChar key, const QString &editorText) const
{
    if (key == u'.' || key == QChar(8))
        return true;
    if (row == 0)
        return editorText.size() <= 50;
    if (LinkChoice == 1) {
        if (editorText.size() > 20)
            return false;
        return (key.isDigit() && key.unicode() < 128) || key == u',';
    }
    // The address: digits and points, as long as the longest dotted form.
    return key.isDigit() && key.unicode() < 128 && editorText.size() < kAddressLength;
}

void LinkSettings::EntryAfterEdit(int row)
{
    EntryValid = true;
    if (row != 1 || LinkChoice != 2)
        return;
    const QString t = entryValue.trimmed();
    if (t.isEmpty())
        return;
    // Typed dotted or as twelve digits, as the address sheets take it; the
    // entry then shows the dotted form that Add stores.
    const app::AddressParse address = app::ParseAddress(t);
    if (address.outcome == app::AddressParse::Ok && t.count(u'.') <= 3) {
        for (int i = 0; i < 4; ++i)
            AddressPart[i] = address.values[i];
        entryValue = address.text();
        return;
    }
    // Four pieces of digits with one above 255 get the range message; any
    // other text is told what the field takes.
    const QStringList pieces = t.split(u'.');
    const bool fourNumbers = pieces.size() == 4 && std::all_of(pieces.begin(), pieces.end(), [](const QString &p) {
        return !p.isEmpty() && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
    });
    if (fourNumbers)
        dialogs::MsgBox(text(2025) + QStringLiteral(" 0 ") + text(2026) + QStringLiteral(" 255 ") + text(2027),
                        Icon::Critical, Buttons::Ok, text(2028));
    else
        dialogs::MsgBox(text(kTextAddressForm), Icon::Information);
    entryValue.clear();
    EntryValid = false;
}

QString LinkSettings::cell(int row, int col) const
{
    if (row < 1 || row > book.size())
        return QString();
    return col == 1 ? book[row - 1].name : col == 2 ? book[row - 1].number : QString::number(row);
}

void LinkSettings::setCell(int row, int col, const QString &t)
{
    if (row < 1 || row > book.size())
        return;
    (col == 1 ? book[row - 1].name : book[row - 1].number) = t;
}

void LinkSettings::BookClick(int row, int col)
{
    currentRow = row;
    currentCol = col;
    lblTemp = {cell(row, 1), cell(row, 2)};
    KeptCellText = cell(row, col);
    bookButtonsEnabled = row >= 1 && row <= book.size();
}

bool LinkSettings::BookKeyAccepted(int col, QChar key, const QString &editorText) const
{
    if (col == 1)
        return editorText.size() <= 21;
    if (key == u'.' || key == QChar(8) || (key.isDigit() && key.unicode() < 128))
        return true;
    return LinkChoice == 1 && key == u',' && editorText.size() <= 20;
}

void LinkSettings::BookAfterEdit(int row, int col)
{
    const QString t = cell(row, col).trimmed();
    if (t.isEmpty()) {
        setCell(row, col, KeptCellText);
        return;
    }
    for (int i = 1; i <= book.size(); ++i) {
        if (i != row && cell(i, col).trimmed() == t) {
            dialogs::MsgBox(text(2038) + QStringLiteral("\r\n") + text(8344) + QString::number(i) + QStringLiteral(" : ")
                                + cell(i, col).trimmed(),
                            Icon::Information, Buttons::Ok, text(2024));
            setCell(row, col, KeptCellText);
            return;
        }
    }
    if (col == 2 && LinkChoice == 2) {
        const QStringList pieces = t.split(QLatin1Char('.'));
        // An address has four parts at most.
        if (pieces.size() > 4) {
            dialogs::MsgBox(text(2006), Icon::Information);
            setCell(row, col, KeptCellText);
            return;
        }
        std::array<int, 4> parts{};
        // Pieces fill parts 0, 1, 2 and the last piece part 3.
        for (int i = 0; i < pieces.size(); ++i) {
            const int value = leadingNumber(pieces[i]);
            if (value > 255) {
                dialogs::MsgBox(text(2006), Icon::Information);
                setCell(row, col, KeptCellText);
                return;
            }
            parts[i + 1 == pieces.size() ? 3 : i] = value;
        }
        setCell(row, col, QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]));
    }
}

void LinkSettings::cmdSelect_Click()
{
    // Only a data row can be made current.
    if (currentRow < 1 || currentRow > book.size())
        return;
    lblAddr = cell(currentRow, 1);
    lblTel = cell(currentRow, 2);
    CurrentEntry[LinkChoice] = lblTel.trimmed();
}

std::optional<int> LinkSettings::cmdFind_Click()
{
    const auto answer = dialogs::service().input(text(2364), text(175), QString());
    if (!answer || answer->isEmpty())
        return std::nullopt;
    for (int i = 1; i <= book.size(); ++i) {
        if (cell(i, 1) == *answer) {
            currentRow = i;
            currentCol = 1;
            return i;
        }
    }
    dialogs::MsgBox(text(2247), Icon::Information, Buttons::Ok, text(2250));
    return std::nullopt;
}

void LinkSettings::cmdUpdate_Click()
{
    app::State &st = app::state();
    if (!st.LinkDb)
        return;
    try {
        db::Transaction tx(*st.LinkDb);
        st.LinkDb->execute(QStringLiteral("DELETE FROM comm_info WHERE kind = ?"), {bookKind()});
        for (const BookEntry &e : book)
            st.LinkDb->execute(QStringLiteral("INSERT INTO comm_info (address, port, kind) VALUES (?, ?, ?)"),
                               {e.name.trimmed(), e.number.trimmed(), bookKind()});
        tx.commit();
    } catch (const db::DbError &e) {
        // Nothing of the book changed.
        dialogs::MsgBox(app::DbErrorText(e), Icon::Warning);
        return;
    }
    for (const BookEntry &e : book) {
        if (e.name.trimmed() == lblAddr.trimmed()) {
            lblTel = e.number.trimmed();
            return;
        }
    }
    for (const BookEntry &e : book) {
        if (e.number.trimmed() == lblTel.trimmed()) {
            lblAddr = e.name.trimmed();
            return;
        }
    }
    lblAddr.clear();
    lblTel.clear();
}

void LinkSettings::cmdDelete_Click()
{
    const QString question = text(2243) + QStringLiteral(" : ") + lblTemp[0] + QStringLiteral("\n\r") + text(2244)
                             + QStringLiteral(" : ") + lblTemp[1] + QStringLiteral("\n\r\n\r") + text(2245);
    if (dialogs::MsgBox(question, Icon::Question, Buttons::YesNo, text(2246)) != Answer::Yes)
        return;
    app::State &st = app::state();
    if (st.LinkDb)
        st.LinkDb->execute(QStringLiteral("DELETE FROM comm_info WHERE address = ? AND kind = ?"),
                           {lblTemp[0].trimmed(), bookKind()});
    QString &live = liveValue();
    if (lblTemp[1].trimmed() == live && lblTemp[0].trimmed() == lblAddr.trimmed()) {
        if (live == CurrentEntry[LinkChoice])
            CurrentEntry[LinkChoice].clear();
        live.clear();
        setReg(LinkChoice == 2 ? QStringLiteral("IP_Addr") : QStringLiteral("RMTTELNO"), QString());
    }
    DispCommInfoIntoGrid();
    bookButtonsEnabled = false;
}

} // namespace dravin::link
