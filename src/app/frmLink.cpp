#include "app/frmLink.h"

#include "core/language.h"
#include "core/state.h"
#include "link/online.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dravin::app {

namespace {

QString text(int id) { return GetLangText(static_cast<int16_t>(id)); }

// Drops the keys the model refuses while a cell is edited.
class KeyFilter : public QObject {
public:
    KeyFilter(QLineEdit *edit, std::function<bool(QChar, const QString &)> accepts)
        : QObject(edit), edit_(edit), accepts_(std::move(accepts))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        QChar c;
        if (key->key() == Qt::Key_Backspace)
            c = QChar(8);
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            c = key->text().at(0);
        else
            return false;
        return !accepts_(c, edit_->text());
    }

private:
    QLineEdit *edit_;
    std::function<bool(QChar, const QString &)> accepts_;
};

// The entry grid's editor: the model's key rules per row (the LAN address
// is typed dotted, or as twelve digits).
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(link::LinkSettings &model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        const int row = index.row();
        new KeyFilter(edit, [this, row](QChar c, const QString &t) { return model_.EntryKeyAccepted(row, c, t); });
        return edit;
    }

private:
    link::LinkSettings &model_;
};

// The book grid's editor: the model's key rules per column.
class BookDelegate : public QStyledItemDelegate {
public:
    BookDelegate(link::LinkSettings &model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        const int col = index.column();
        new KeyFilter(edit, [this, col](QChar c, const QString &t) { return model_.BookKeyAccepted(col, c, t); });
        return edit;
    }

private:
    link::LinkSettings &model_;
};

} // namespace

frmLink::frmLink(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(text(190));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *fraLink = new QGroupBox(this);
    auto *linkBox = new QVBoxLayout(fraLink);
    const int captions[] = {193, 194, 195};
    for (int i = 0; i < 3; ++i) {
        optLink[i] = new QRadioButton(text(captions[i]), fraLink);
        linkBox->addWidget(optLink[i]);
        connect(optLink[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || filling_)
                return;
            model.optLink_Click(i);
            refresh();
        });
    }

    auto *frame3 = new QGroupBox(this);
    auto *portBox = new QGridLayout(frame3);
    cboPort = new QComboBox(frame3);
    cboRate = new QComboBox(frame3);
    cboRate->setEditable(true);
    cmdOk = new QPushButton(text(191), frame3);
    portBox->addWidget(new QLabel(text(196), frame3), 0, 0);
    portBox->addWidget(cboPort, 0, 1, 1, 2);
    portBox->addWidget(new QLabel(text(197), frame3), 1, 0);
    portBox->addWidget(cboRate, 1, 1);
    portBox->addWidget(new QLabel(QStringLiteral("bps"), frame3), 1, 2);
    portBox->addWidget(cmdOk, 2, 2);

    auto *frame1 = new QGroupBox(this);
    auto *entryBox = new QGridLayout(frame1);
    lblAddr = new QLabel(frame1);
    lblTel = new QLabel(frame1);
    for (QLabel *l : {lblAddr, lblTel}) {
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::Highlight);
        l->setForegroundRole(QPalette::HighlightedText);
        l->setMinimumWidth(160);
    }
    cmdClose = new QPushButton(text(192), frame1);
    entryBox->addWidget(new QLabel(text(199), frame1), 0, 0);
    entryBox->addWidget(lblAddr, 0, 1);
    entryBox->addWidget(new QLabel(text(210), frame1), 1, 0);
    entryBox->addWidget(lblTel, 1, 1);
    entryBox->addWidget(cmdClose, 2, 1, Qt::AlignRight);

    fraTel = new QGroupBox(this);
    auto *bookBox = new QHBoxLayout(fraTel);
    grdModem = new QTableWidget(0, 3, fraTel);
    grdModem->setHorizontalHeaderLabels({text(8344), text(199), text(210)});
    grdModem->verticalHeader()->hide();
    grdModem->setColumnWidth(0, 40);
    grdModem->setColumnWidth(1, 260);
    grdModem->setColumnWidth(2, 140);
    grdModem->setMinimumSize(460, 220);
    grdModem->setItemDelegate(new BookDelegate(model, grdModem));
    auto *bookButtons = new QVBoxLayout;
    cmdSelect = new QPushButton(text(211), fraTel);
    cmdFind = new QPushButton(text(212), fraTel);
    cmdUpdate = new QPushButton(text(213), fraTel);
    cmdDelete = new QPushButton(text(214), fraTel);
    for (QPushButton *b : {cmdSelect, cmdFind, cmdUpdate, cmdDelete})
        bookButtons->addWidget(b);
    bookButtons->addStretch();
    bookBox->addWidget(grdModem);
    bookBox->addLayout(bookButtons);

    fraLan = new QGroupBox(this);
    auto *lanBox = new QGridLayout(fraLan);
    for (int i = 0; i < 2; ++i) {
        modemHint[i] = new QLabel(text(i == 0 ? 198 : 207), fraLan);
        modemHint[i]->setStyleSheet(QStringLiteral("color: blue"));
        lanBox->addWidget(modemHint[i], lanBox->rowCount(), 0, 1, 2);
    }
    grdLan = new QTableWidget(2, 1, fraLan);
    grdLan->setVerticalHeaderLabels({text(199), text(210)});
    grdLan->horizontalHeader()->hide();
    grdLan->horizontalHeader()->setStretchLastSection(true);
    grdLan->setMaximumHeight(70);
    grdLan->setItemDelegate(new EntryDelegate(model, grdLan));
    cmdAdd = new QPushButton(text(215), fraLan);
    lanBox->addWidget(grdLan, lanBox->rowCount(), 0);
    lanBox->addWidget(cmdAdd, lanBox->rowCount() - 1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(fraLink);
    auto *right = new QVBoxLayout;
    right->addWidget(frame3);
    right->addWidget(frame1);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraTel);
    layout->addWidget(fraLan);

    connect(cmdOk, &QPushButton::clicked, this, [this] {
        takeWidgets();
        model.cmdOk_Click();
        accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(grdModem, &QTableWidget::cellClicked, this, [this](int row, int col) {
        model.BookClick(row + 1, col);
        refresh();
    });
    connect(grdModem, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (filling_ || col == 0)
            return;
        model.setCell(row + 1, col, grdModem->item(row, col)->text());
        model.BookAfterEdit(row + 1, col);
        refresh();
    });
    connect(grdLan, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (filling_)
            return;
        const QString t = grdLan->item(row, 0)->text();
        (row == 0 ? model.entryName : model.entryValue) = t;
        model.EntryAfterEdit(row);
        refresh();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        model.cmdAdd_Click();
        refresh();
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] {
        model.cmdSelect_Click();
        refresh();
    });
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        if (const auto row = model.cmdFind_Click()) {
            grdModem->setCurrentCell(*row - 1, 1);
            grdModem->scrollToItem(grdModem->item(*row - 1, 1));
        }
    });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        model.cmdUpdate_Click();
        refresh();
    });
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        model.cmdDelete_Click();
        refresh();
    });

    model.Form_Load();
    refresh();
}

void frmLink::takeWidgets()
{
    model.portIndex = cboPort->currentIndex();
    model.rateText = cboRate->currentText();
}

void frmLink::refresh()
{
    filling_ = true;
    optLink[model.LinkChoice]->setChecked(true);
    cboPort->clear();
    cboPort->addItems(model.ports);
    cboPort->setCurrentIndex(model.portIndex);
    if (cboRate->count() == 0)
        cboRate->addItems(link::LinkBaudRates());
    cboRate->setCurrentText(model.rateText);
    const bool serial = model.LinkChoice != 2;
    cboPort->setEnabled(serial);
    cboRate->setEnabled(serial);
    lblAddr->setText(model.lblAddr);
    lblTel->setText(model.lblTel);
    fraTel->setEnabled(model.LinkChoice != 0);
    fraLan->setEnabled(model.LinkChoice != 0);
    for (QLabel *hint : modemHint)
        hint->setVisible(model.ModemHintShown());
    grdModem->setRowCount(int(model.book.size()));
    for (int r = 0; r < model.book.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(model.cell(r + 1, c));
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdModem->setItem(r, c, item);
        }
    grdLan->setItem(0, 0, new QTableWidgetItem(model.entryName));
    grdLan->setItem(1, 0, new QTableWidgetItem(model.entryValue));
    for (QPushButton *b : {cmdSelect, cmdUpdate, cmdDelete})
        b->setEnabled(model.bookButtonsEnabled);
    cmdFind->setEnabled(model.findEnabled);
    filling_ = false;
}

void frmLink::reject()
{
    takeWidgets();
    model.cmdClose_Click();
    QDialog::reject();
}

frmModem::frmModem(QWidget *parent) : QDialog(parent)
{
    // The title is the menu entry's text, in the language in force.
    setWindowTitle(text(42).remove(u'&').trimmed());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    txtRemote = new QLineEdit(this);
    lstResult = new QListWidget(this);
    cmdStart = new QPushButton(QStringLiteral("Start"), this);
    cmdStop = new QPushButton(QStringLiteral("Stop"), this);
    cmdClear = new QPushButton(QStringLiteral("Clear"), this);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Remote MODEM"), this));
    top->addWidget(txtRemote);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdStart, cmdStop, cmdClear, cmdExit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lstResult);
    layout->addLayout(buttons);
    resize(480, 320);

    // While stages 2 and 3 show their progress the window stays on screen,
    // disabled: hiding a window shown with exec() would end it.
    model.showWindow = [this](bool show) { setEnabled(show); };
    model.Form_Load();
    txtRemote->setText(model.txtRemote);
    connect(cmdStart, &QPushButton::clicked, this, [this] {
        model.txtRemote = txtRemote->text();
        cmdStart->setEnabled(false);
        model.cmdStart_Click();
        refresh();
    });
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        model.cmdStop_Click();
        refresh();
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        model.cmdClear_Click();
        refresh();
    });
    connect(cmdExit, &QPushButton::clicked, this, [this] { reject(); });
    refresh();
}

void frmModem::refresh()
{
    lstResult->clear();
    lstResult->addItems(model.lstResult);
    cmdStart->setEnabled(model.startEnabled);
}

void frmModem::reject()
{
    model.cmdExit_Click();
    model.Form_Unload();
    QDialog::reject();
}

void InstallLinkWindows()
{
    link::OnLineServices &services = link::onLineServices();
    services.showLinkSetup = [] {
        frmLink window;
        window.exec();
    };
    services.showModemTest = [] {
        frmModem window;
        window.exec();
    };
}

} // namespace dravin::app
