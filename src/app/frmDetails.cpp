#include "app/frmDetails.h"

#include "core/language.h"
#include "core/state.h"
#include "app/versionhistory.h"
#include "platform/preview/output.h"
#include "widgets/previewwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace dravin::app {

frmDetails::frmDetails(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDetails"));
    setWindowTitle(QStringLiteral("Dravin  update informations"));
    setModal(true);

    auto *name = new QLabel(QStringLiteral("Dravin"), this);
    name->setObjectName(QStringLiteral("Label1_0"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *version = new QLabel(QStringLiteral("Version"), this);
    version->setObjectName(QStringLiteral("Label1_1"));
    version->setProperty("Tag", 132);

    cboList_ = new QComboBox(this);
    cboList_->setObjectName(QStringLiteral("cboList"));
    cboList_->addItems(VersionLabels());

    lstDetail_ = new QListWidget(this);
    lstDetail_->setObjectName(QStringLiteral("lstDetail"));
    lstDetail_->setMinimumSize(640, 300);

    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QStringLiteral("Command1_0"));
    print_->setProperty("Tag", 171);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("Command1_1"));
    close_->setProperty("Tag", 250);
    for (QPushButton *b : {print_, close_})
        b->setAutoDefault(false);

    vpPrint_ = new preview::PreviewWidget(this);
    vpPrint_->setObjectName(QStringLiteral("vpPrint"));
    vpPrint_->hide();

    auto *head = new QHBoxLayout;
    head->addWidget(name);
    head->addStretch();
    head->addWidget(version);
    head->addWidget(cboList_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(lstDetail_, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(print_, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(close_, &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(cboList_, &QComboBox::currentIndexChanged, this, [this] { cboList_Click(); });

    Form_Load();
}

frmDetails::~frmDetails()
{
    Form_Unload();
}

void frmDetails::Form_Load()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->geometry().center() - rect().center());
    }
    setWindowTitle(GetLangText(251));
    SetFormCaptions(this);
    const int last = cboList_->count() - 1;
    if (cboList_->currentIndex() == last)
        cboList_Click();
    else
        cboList_->setCurrentIndex(last);
    State &s = state();
    s.FormOpen[FormDetails] = true;
    s.FormTable[FormDetails] = this;
    loaded_ = true;
}

void frmDetails::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    State &s = state();
    s.FormOpen[FormDetails] = false;
    if (s.FormTable[FormDetails] == this)
        s.FormTable[FormDetails] = nullptr;
}

void frmDetails::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmDetails::cboList_Click()
{
    const int index = cboList_->currentIndex();
    if (index >= 0)
        ShowVersionDetails(static_cast<int16_t>(index));
}

void frmDetails::ShowVersionDetails(int16_t nindex)
{
    lstDetail_->clear();
    State &s = state();
    if (!s.LangDb)
        return;
    lstDetail_->addItems(VersionDetailLines(*s.LangDb, nindex, VersionNotesInKorean()));
}

void frmDetails::Command1_Click(int index)
{
    if (index == 1) {
        done(QDialog::Rejected);
        return;
    }
    if (index != 0)
        return;
    QStringList lines;
    for (int i = 0; i < lstDetail_->count(); ++i)
        lines << lstDetail_->item(i)->text();
    ComposeVersionPrint(vpPrint_->document(), cboList_->currentText(), lines,
                        printDate_.isValid() ? printDate_ : QDate::currentDate());
    vpPrint_->refresh();
    if (vpPrint_->document().pageCount() > 0)
        vpPrint_->printDocument();
}

} // namespace dravin::app
