#include "app/frmAbout.h"

#include "core/language.h"
#include "core/state.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace dravin::app {

namespace {
constexpr int kEscape = 27;
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Dravin "));
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe0, 0xe0, 0xe0));
    setPalette(pal);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));

    label1_ = new QLabel(QStringLiteral("Version"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    lblMajor_ = new QLabel(QStringLiteral("T3.75b  2009.01.23"), this);
    lblMajor_->setObjectName(QStringLiteral("lblMajor"));
    QFont bold = lblMajor_->font();
    bold.setBold(true);
    lblMajor_->setFont(bold);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1_0"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette white = line->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    line->setPalette(white);

    lblDisclaimer_ = new QLabel(
        QStringLiteral("Warning: this program is protected by copyright law.\n"
                       "Copying or distributing it without permission is not allowed."),
        this);
    lblDisclaimer_->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer_->setWordWrap(true);
    QPalette red = lblDisclaimer_->palette();
    red.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    lblDisclaimer_->setPalette(red);

    auto *layout = new QGridLayout(this);
    layout->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(label1_, 0, 1);
    layout->addWidget(lblMajor_, 1, 1);
    layout->addWidget(line, 2, 0, 1, 2);
    layout->addWidget(lblDisclaimer_, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setFixedWidth(420);

    Form_Load();
}

frmAbout::~frmAbout()
{
    Form_Unload();
}

void frmAbout::Form_Load()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->geometry().center() - rect().center());
    }
    setWindowTitle(GetLangText(130));
    lblDisclaimer_->setText(GetLangText(131));
    label1_->setText(GetLangText(132));
    State &s = state();
    s.FormOpen[FormAbout] = true;
    s.FormTable[FormAbout] = this;
    loaded_ = true;
}

void frmAbout::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    State &s = state();
    s.FormOpen[FormAbout] = false;
    if (s.FormTable[FormAbout] == this)
        s.FormTable[FormAbout] = nullptr;
}

void frmAbout::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmAbout::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode == kEscape)
        done(QDialog::Rejected);
}

// Every key reaches the box itself (it has no control that takes the
// focus); Esc is passed on under its desktop code.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    Form_KeyDown(event->key() == Qt::Key_Escape ? kEscape : event->key(), event->modifiers());
    event->accept();
}

} // namespace dravin::app
