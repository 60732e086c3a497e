#include "app/frmNewPW.h"

#include "core/language.h"
#include "core/state.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravin::files {

namespace {

QLabel *label(QWidget *parent, int index, int textId)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
    l->setProperty("Tag", QString::number(textId));
    return l;
}

QLineEdit *codeBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(4);
    return e;
}

} // namespace

frmNewPW::frmNewPW(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNewPW"));
    setModal(true);

    cboCountry_ = new QComboBox(this);
    cboCountry_->setObjectName(QStringLiteral("cboCountry"));
    cboSystem_ = new QComboBox(this);
    cboSystem_->setObjectName(QStringLiteral("cboSystem"));
    txtPassword_ = codeBox(this, QStringLiteral("txtPassword"));
    txtConfirm_ = codeBox(this, QStringLiteral("txtConfirm"));
    cmdOk_ = new QPushButton(this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setProperty("Tag", QStringLiteral("355"));
    cmdOk_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setProperty("Tag", QStringLiteral("356"));
    cmdCancel_->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(label(this, 0, 351), 0, 0);
    grid->addWidget(cboCountry_, 0, 1);
    grid->addWidget(label(this, 1, 352), 1, 0);
    grid->addWidget(cboSystem_, 1, 1);
    grid->addWidget(label(this, 2, 353), 2, 0);
    grid->addWidget(txtPassword_, 2, 1);
    grid->addWidget(label(this, 3, 354), 3, 0);
    grid->addWidget(txtConfirm_, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load.
    setWindowTitle(app::GetLangText(350));
    app::SetFormCaptions(this);
    try {
        form_ = std::make_unique<NewFileForm>();
        form_->beforeTransfer = [this] { hide(); };
    } catch (const db::DbError &) {
        // Without the layout database the lists stay empty and OK does
        // nothing (a file needs its country and system); Cancel closes the
        // window.
    }
    if (form_) {
        cboCountry_->addItems(form_->countries());
        cboCountry_->setCurrentIndex(form_->selectedCountry());
        fillSystems();
        cboCountry_->setEnabled(form_->listsEnabled());
        cboSystem_->setEnabled(form_->listsEnabled());
    }

    connect(cboCountry_, &QComboBox::activated, this, &frmNewPW::cboCountry_Click);
    connect(txtPassword_, &QLineEdit::returnPressed, txtConfirm_, [this] { txtConfirm_->setFocus(); });
    connect(txtConfirm_, &QLineEdit::returnPressed, this, &frmNewPW::cmdOk_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &frmNewPW::cmdOk_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmNewPW::cmdCancel_Click);
}

frmNewPW::~frmNewPW()
{
    // Form_Unload.
    app::State &st = app::state();
    st.FormOpen[app::FormNewPW] = false;
    if (st.FormTable[app::FormNewPW] == this)
        st.FormTable[app::FormNewPW] = nullptr;
}

void frmNewPW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Form_Activate.
    txtPassword_->setFocus();
    app::State &st = app::state();
    st.FormOpen[app::FormNewPW] = true;
    st.FormTable[app::FormNewPW] = this;
}

void frmNewPW::fillSystems()
{
    cboSystem_->clear();
    cboSystem_->addItems(form_->systems());
    cboSystem_->setCurrentIndex(0);
}

void frmNewPW::cboCountry_Click(int)
{
    if (!form_)
        return;
    form_->countryChosen(cboCountry_->currentText());
    fillSystems();
}

void frmNewPW::cmdOk_Click()
{
    if (!form_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    switch (form_->ok(cboCountry_->currentText(), cboSystem_->currentText(), txtPassword_->text(),
                      txtConfirm_->text())) {
    case NewFileForm::Outcome::PassCodeLength:
        txtPassword_->clear();
        txtConfirm_->clear();
        txtPassword_->setFocus();
        break;
    case NewFileForm::Outcome::ConfirmDiffers:
        txtConfirm_->clear();
        txtConfirm_->setFocus();
        break;
    case NewFileForm::Outcome::Created:
    case NewFileForm::Outcome::Failed:
        hide();
        done(QDialog::Accepted);
        break;
    }
}

void frmNewPW::cmdCancel_Click()
{
    if (form_ ? form_->confirmCancel() : true)
        QDialog::reject();
}

void frmNewPW::reject() { cmdCancel_Click(); }

bool frmNewPW::InitialDialNumberPlan() { return form_ && form_->InitialDialNumberPlan(); }

} // namespace dravin::files
