#include "app/frmConvDb.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/state.h"
#include "files/sitefiles.h"
#include "files/writetarget.h"
#include "platform/dialogs/dialogs.h"
#include "print/windows/frmReport.h"
#include "widgets/titlewidth.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dravin::app {

namespace {

void say(int16_t id, dialogs::Icon icon, QWidget *parent)
{
    dialogs::MsgBox(GetLangText(id), icon, dialogs::Buttons::Ok, {}, {}, parent);
}

} // namespace

frmConvDb::frmConvDb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConvDb"));
    setModal(true);
    showCheckList = [](QWidget *p) { print::ShowLogViewer(print::LogFile::ConversionCheck, p); };

    auto *outer = new QVBoxLayout(this);
    fraSelect = new QGroupBox(GetLangText(9326), this);
    auto *sel = new QGridLayout(fraSelect);
    auto *labels = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        lblSystem[i] = new QLabel(convert::ConvChoices::ModelName(i), fraSelect);
        lblSystem[i]->setFrameShape(QFrame::Box);
        lblSystem[i]->setAutoFillBackground(true);
        labels->addWidget(lblSystem[i]);
    }
    sel->addLayout(labels, 0, 0, 1, 3);
    sel->addWidget(new QLabel(GetLangText(222), fraSelect), 1, 0);
    lblSource = new QLabel(fraSelect);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    sel->addWidget(lblSource, 1, 1);
    auto *cmdSource = new QPushButton(QStringLiteral("..."), fraSelect);
    sel->addWidget(cmdSource, 1, 2);
    fraSystem = new QGroupBox(fraSelect);
    auto *sys = new QGridLayout(fraSystem);
    for (int i = 0; i < 6; ++i) {
        optSystem[i] = new QRadioButton(convert::ConvChoices::ModelName(i), fraSystem);
        // At their own width: a wider window widens the columns, not the
        // buttons' place to click.
        sys->addWidget(optSystem[i], i / 3, i % 3, Qt::AlignLeft);
        connect(optSystem[i], &QRadioButton::clicked, this, [this, i] { optSystem_Click(i); });
    }
    sys->addWidget(new QLabel(GetLangText(2137), fraSystem), 2, 0);
    cboSystem = new QComboBox(fraSystem);
    for (int i = 0; i < 4; ++i)
        cboSystem->addItem(convert::ConvChoices::EditionName(i));
    cboSystem->setEnabled(false);
    sys->addWidget(cboSystem, 2, 1);
    connect(cboSystem, qOverload<int>(&QComboBox::activated), this, [this](int i) { cboSystem_Click(i); });
    fraSystem->setEnabled(false);
    sel->addWidget(fraSystem, 2, 0, 1, 3);
    sel->addWidget(new QLabel(GetLangText(223), fraSelect), 3, 0);
    txtName = new QLineEdit(fraSelect);
    sel->addWidget(txtName, 3, 1);
    connect(txtName, &QLineEdit::returnPressed, this, &frmConvDb::cmdStart_Click);
    prgConv = new QProgressBar(fraSelect);
    prgConv->hide();
    sel->addWidget(prgConv, 4, 0, 1, 3);
    cmdStart = new QPushButton(GetLangText(224), fraSelect);
    // The button closes the window, not a file: the plain "Close".
    auto *cmdClose = new QPushButton(GetLangText(250), fraSelect);
    sel->addWidget(cmdStart, 5, 1);
    sel->addWidget(cmdClose, 5, 2);
    outer->addWidget(fraSelect);

    fraPassword = new QGroupBox(QStringLiteral("Input  the  database  file  password"), this);
    auto *pw = new QHBoxLayout(fraPassword);
    pw->addWidget(new QLabel(QStringLiteral("Password"), fraPassword));
    txtPassword = new QLineEdit(fraPassword);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(4);
    pw->addWidget(txtPassword);
    auto *ok = new QPushButton(GetLangText(205), fraPassword);
    auto *cancel = new QPushButton(GetLangText(225), fraPassword);
    pw->addWidget(ok);
    pw->addWidget(cancel);
    fraPassword->hide();
    outer->addWidget(fraPassword);
    connect(ok, &QPushButton::clicked, this, [this] { cmdButtons_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdButtons_Click(1); });
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { cmdButtons_Click(0); });

    fraMove = new QGroupBox(this);
    auto *mv = new QVBoxLayout(fraMove);
    grdCard = new QTableWidget(4, 4, fraMove);
    grdCard->setObjectName(QStringLiteral("grdCard"));
    grdCard->verticalHeader()->hide();
    grdCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a cell: the columns are as wide as their texts.
    grdCard->setWordWrap(false);
    grdCard->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    grdCard->setTextElideMode(Qt::ElideNone);
    grdCard->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    mv->addWidget(grdCard);
    fraMove->setEnabled(false);
    fraMove->hide();
    outer->addWidget(fraMove);
    // The window is at least as wide as its title, which names the source
    // and the target.
    titleRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    outer->addItem(titleRoom_);

    connect(cmdSource, &QPushButton::clicked, this, &frmConvDb::cmdSource_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmConvDb::cmdStart_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the pass-code and name boxes runs their own handlers only: no
    // button of the window is pressed by Enter as a dialog's default.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    showChoices();
}

frmConvDb::~frmConvDb() = default;

void frmConvDb::cmdSource_Click()
{
    dialogs::FileRequest request;
    request.title = GetLangText(9163);
    request.folder = files::UserFileFolder();
    request.filter = GetLangText(2143) + QStringLiteral(" (*.qzd);;") + GetLangText(2141) + QStringLiteral(" (*)");
    const auto chosen = dialogs::service().file(request, this);
    if (!chosen || chosen->isEmpty())
        return;
    if (const int16_t message = choices_.ChooseSource(*chosen)) {
        if (message == convert::kTextSourceRefused)
            dialogs::MsgBox(GetLangText(message) + QLatin1Char('\n') + choices_.RefusalText(), dialogs::Icon::Critical,
                            dialogs::Buttons::Ok, {}, {}, this);
        else
            say(message, dialogs::Icon::Information, this);
        return;
    }
    fraSelect->hide();
    fraPassword->show();
    txtPassword->setFocus();
}

void frmConvDb::cmdButtons_Click(int index)
{
    if (index == 0 && !txtPassword->text().trimmed().isEmpty()) {
        // The window stays on screen, disabled, while the source is read and
        // an older one brought up to date: hiding a window shown with exec()
        // would end it.
        setEnabled(false);
        const int16_t message = choices_.Accept(txtPassword->text());
        setEnabled(true);
        if (message == 2226) {
            say(message, dialogs::Icon::Critical, this);
            txtPassword->clear();
            txtPassword->setFocus();
            return;
        }
        if (message == convert::kTextSourceRefused) {
            dialogs::MsgBox(GetLangText(message) + QLatin1Char('\n') + choices_.RefusalText(), dialogs::Icon::Critical,
                            dialogs::Buttons::Ok, {}, {}, this);
            txtPassword->setFocus();
            return;
        }
        if (message != 0 && message != 9149) {
            say(message, dialogs::Icon::Critical, this);
            txtPassword->setFocus();
            return;
        }
        if (message == 9149) {
            say(message, dialogs::Icon::Critical, this);
            choices_.Cancel();
            cboSystem->setEnabled(false);
        }
    } else {
        choices_.Cancel();
    }
    txtPassword->clear();
    fraPassword->hide();
    fraSelect->show();
    fraSystem->setEnabled(true);
    showChoices();
    txtName->setFocus();
}

void frmConvDb::optSystem_Click(int index)
{
    if (updating_)
        return;
    choices_.ChooseOption(index);
    showChoices();
}

void frmConvDb::cboSystem_Click(int index)
{
    if (updating_)
        return;
    choices_.ChooseEdition(index);
    showChoices();
}

void frmConvDb::ChooseCardTarget(int row, int pickIndex)
{
    if (const int16_t message = choices_.ChooseCardTarget(row, pickIndex))
        say(message, dialogs::Icon::Information, this);
    fillCardGrid();
}

void frmConvDb::showChoices()
{
    updating_ = true;
    setWindowTitle(GetLangText(220) + (choices_.HasSource() ? choices_.Caption() : QString()));
    titleRoom_->changeSize(widgets::TitleWidth(*this, windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    const bool frameWas = fraMove->isVisibleTo(this);
    if (choices_.HasSource()) {
        lblSource->setText(QDir::toNativeSeparators(choices_.SourceFile()));
        for (int i = 0; i < 6; ++i) {
            optSystem[i]->setEnabled(choices_.OptionEnabled(i));
            optSystem[i]->setChecked(choices_.ChosenOption() == i);
        }
        cboSystem->setEnabled(choices_.EditionEnabled());
        cboSystem->setCurrentIndex(choices_.KindIndex());
        const int kind = choices_.SourceKind();
        const int model = kind <= 4 ? 2 : kind <= 8 ? 3 : kind <= 12 ? 0 : kind <= 16 ? 1 : 4;
        for (int i = 0; i < 5; ++i) {
            QPalette p = lblSystem[i]->palette();
            p.setColor(QPalette::Window, i == model ? QColor(0, 255, 255) : QColor(0xC0, 0xC0, 0xC0));
            lblSystem[i]->setPalette(p);
        }
        const bool withGrid = (kind >= 1 && kind <= 4) || (kind >= 30 && kind <= 33);
        fraMove->setEnabled(withGrid);
        fraMove->setTitle(GetLangText(kind >= 30 ? 9327 : 9328));
        fraMove->setVisible(choices_.CardFrameVisible());
        fillCardGrid();
    }
    layout()->invalidate();
    // The window grows with the card-move frame and shrinks again without it.
    if (fraMove->isVisibleTo(this) != frameWas)
        adjustSize();
    updating_ = false;
}

void frmConvDb::fillCardGrid()
{
    const bool mp = choices_.SourceKind() >= 30;
    // The two heading rows as two lines of the header: the model over its
    // columns, then the column's own heading.
    const QString source = (mp ? QStringLiteral("Zentra500MP ") : QStringLiteral("Zentra500M ")) + GetLangText(352);
    const QString target = (mp ? QStringLiteral("Zentra500LP ") : QStringLiteral("Zentra500L ")) + GetLangText(352);
    grdCard->setHorizontalHeaderLabels({GetLangText(8344), source + u'\n' + GetLangText(8384),
                                        source + u'\n' + GetLangText(8138), target + u'\n' + GetLangText(226)});
    for (int k = 0; k < 4; ++k) {
        const auto &row = choices_.CardRows()[k];
        const QString slot = k == 0 ? GetLangText(9164)
                                    : GetLangText(int16_t(9164 + k)) + (mp ? QStringLiteral("2") : QString()) + u' '
                                          + GetLangText(108);
        const QStringList cells = {QString::number(k + 1), slot, row.card, row.target};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 2)
                item->setForeground(QColor(255, 0, 0));
            grdCard->setItem(k, c, item);
        }
        grdCard->removeCellWidget(k, 3);
        if (row.editable) {
            auto *pick = new QComboBox(grdCard);
            pick->addItems(choices_.PickList(k));
            const int at = pick->findText(row.target, Qt::MatchFixedString);
            pick->setCurrentIndex(at);
            // A place the list does not name (the first one given) still
            // shows, in the colour of the other cells' texts.
            pick->setPlaceholderText(row.target);
            QPalette palette = pick->palette();
            palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
            pick->setPalette(palette);
            grdCard->setCellWidget(k, 3, pick);
            connect(pick, qOverload<int>(&QComboBox::activated), this, [this, k](int i) { ChooseCardTarget(k, i); });
        }
    }
    // Every heading, cell and pick list whole, every row on screen: the grid
    // asks for the room its texts take in the font in use.
    grdCard->resizeColumnsToContents();
    grdCard->resizeRowsToContents();
    const int frame = 2 * grdCard->frameWidth();
    grdCard->setMinimumSize(grdCard->horizontalHeader()->length() + frame,
                            grdCard->horizontalHeader()->sizeHint().height() + grdCard->verticalHeader()->length()
                                + frame);
}

void frmConvDb::cmdStart_Click()
{
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prgConv->setValue(0);
    prgConv->show();
    const auto confirm = [this] {
        QApplication::restoreOverrideCursor();
        // The question names the file it would replace, folder and name.
        const QString target =
            convert::ConvTargetPath(QFileInfo(choices_.SourceFile()).absolutePath(), txtName->text());
        // What it is, when a site file or a link (which is replaced, not
        // the file it leads to).
        QString notes = files::ReplacedFileNotes(target);
        if (!notes.isEmpty())
            notes.prepend(u'\n');
        const bool yes = dialogs::MsgBox(GetLangText(convert::kTextTargetExists1) + u'\n'
                                             + QDir::toNativeSeparators(target) + notes + QStringLiteral("\r\n")
                                             + GetLangText(convert::kTextTargetExists2),
                                         dialogs::Icon::Question, dialogs::Buttons::YesNo, {}, {}, this)
                         == dialogs::Answer::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    };
    const auto progress = [this](int maximum, int value) {
        prgConv->setMaximum(maximum);
        prgConv->setValue(value);
    };
    const convert::ConvResult result =
        choices_.Start(txtName->text(), state().SheetInfoDb.get(),
                       print::LogFilePath(print::LogFile::ConversionCheck), confirm, progress);
    QApplication::restoreOverrideCursor();
    prgConv->hide();
    setEnabled(true);
    if (result.showViewer && showCheckList)
        showCheckList(this);
    if (result.messageId == 0)
        return;   // the user kept the existing file
    const bool made = result.messageId == convert::kTextConverted || result.messageId == convert::kTextConvFailures;
    const dialogs::Icon icon = result.success ? dialogs::Icon::Information
                               : made || result.messageId == convert::kTextConvFailed
                                       || result.messageId == convert::kTextTargetRefused
                                   ? dialogs::Icon::Critical
                                   : dialogs::Icon::Information;
    if (result.detail.isEmpty())
        say(result.messageId, icon, this);
    else
        dialogs::MsgBox(GetLangText(result.messageId) + u'\n' + result.detail, icon, dialogs::Buttons::Ok, {}, {},
                        this);
    if (made) {
        txtName->clear();
        accept();
    }
}

void InstallConvDbWindow()
{
    mainHooks().ShowDbConversion = [](QWidget *parent) {
        frmConvDb window(parent);
        window.exec();
    };
}

} // namespace dravin::app
