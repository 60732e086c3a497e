#include "app/frmPW.h"

#include "core/language.h"
#include "core/state.h"
#include "widgets/titlewidth.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace dravin::files {

frmPW::frmPW(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPW"));
    setModal(true);

    auto *lbl = new QLabel(this);
    lbl->setObjectName(QStringLiteral("lblLabels_1"));
    lbl->setProperty("Tag", QStringLiteral("382"));
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setMaxLength(4);
    cmdOk_ = new QPushButton(this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setProperty("Tag", QStringLiteral("383"));
    cmdOk_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setProperty("Tag", QStringLiteral("384"));
    cmdCancel_->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(lbl);
    row->addWidget(txtPassword_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load.
    setWindowTitle(app::GetLangText(app::state().OnLine ? 380 : 381));
    app::SetFormCaptions(this);
    form_ = std::make_unique<PassCodeForm>();
    form_->beforeTransfer = [this] { hide(); };
    // Wide enough for the window manager to show the whole title.
    layout->addSpacerItem(new QSpacerItem(widgets::TitleWidth(*this, windowTitle()), 0, QSizePolicy::Minimum));

    connect(txtPassword_, &QLineEdit::returnPressed, this, &frmPW::cmdOk_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &frmPW::cmdOk_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmPW::cmdCancel_Click);
}

frmPW::~frmPW()
{
    // Form_Unload.
    app::State &st = app::state();
    st.FormOpen[app::FormPW] = false;
    if (st.FormTable[app::FormPW] == this)
        st.FormTable[app::FormPW] = nullptr;
}

void frmPW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Form_Activate.
    txtPassword_->setFocus();
    app::State &st = app::state();
    st.FormOpen[app::FormPW] = true;
    st.FormTable[app::FormPW] = this;
}

void frmPW::cmdOk_Click()
{
    switch (form_->ok(txtPassword_->text())) {
    case PassCodeForm::Outcome::Empty:
        txtPassword_->setFocus();
        break;
    case PassCodeForm::Outcome::Wrong:
        txtPassword_->clear();
        txtPassword_->setFocus();
        break;
    case PassCodeForm::Outcome::Ended:
    case PassCodeForm::Outcome::Accepted:
    case PassCodeForm::Outcome::TurnedBack:
        txtPassword_->clear();
        hide();
        done(QDialog::Accepted);
        break;
    }
}

void frmPW::cmdCancel_Click()
{
    if (form_->cancel())
        QDialog::reject();
}

void frmPW::reject() { cmdCancel_Click(); }

} // namespace dravin::files
