#include "app/frmStart.h"

#include "core/startup.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace dravin::app {

frmStart::frmStart(const QString &commandLine, std::function<void()> onReady, std::function<void(int)> onFailed)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool),
      onReady_(std::move(onReady)), onFailed_(std::move(onFailed))
{
    setObjectName(QStringLiteral("frmStart"));
    setAttribute(Qt::WA_DeleteOnClose);
    // 7260 by 4620 twips at 15 twips a pixel.
    setFixedSize(484, 308);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Picture1"));
    auto *title = new QLabel(QStringLiteral("Vardon 12"), top);
    title->setObjectName(QStringLiteral("Label1_1"));
    auto *version = new QLabel(QStringLiteral("T3.75b  2009.01.23"), top);
    version->setObjectName(QStringLiteral("Label1_0"));
    for (QLabel *l : {title, version}) {
        QFont f = l->font();
        f.setPointSize(20);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #00008b;"));
    }
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addStretch();
    topLayout->addWidget(title, 0, Qt::AlignCenter);
    topLayout->addWidget(version, 0, Qt::AlignCenter);
    topLayout->addStretch();

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Picture2"));
    bar->setAutoFillBackground(true);
    QPalette grey = bar->palette();
    grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    bar->setPalette(grey);
    auto *label = new QLabel(QStringLiteral("User Mode"), bar);
    label->setObjectName(QStringLiteral("Label2"));
    cboUser_ = new QComboBox(bar);
    cboUser_->setObjectName(QStringLiteral("cboUser"));
    cboUser_->addItems({QStringLiteral("SUPER"), QStringLiteral("ADMIN")});
    cmdOk_ = new QPushButton(QStringLiteral("OK"), bar);
    cmdOk_->setObjectName(QStringLiteral("cmdButtons_0"));
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), bar);
    cmdCancel_->setObjectName(QStringLiteral("cmdButtons_1"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(label);
    barLayout->addWidget(cboUser_);
    barLayout->addStretch();
    barLayout->addWidget(cmdOk_);
    barLayout->addWidget(cmdCancel_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top, 1);
    layout->addWidget(bar);

    connect(cmdOk_, &QPushButton::clicked, this, [this] { cmdButtons_Click(0); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdButtons_Click(1); });

    // Form_Load: centre, user mode, timer.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    cboUser_->setCurrentIndex(InitialUserMode(commandLine));
    tmrWait_ = new QTimer(this);
    tmrWait_->setObjectName(QStringLiteral("tmrWait"));
    tmrWait_->setInterval(1000);
    // A coarse timer may fire up to a twentieth early: the wait lasts its
    // whole second.
    tmrWait_->setTimerType(Qt::PreciseTimer);
    tmrWait_->setSingleShot(false);
    connect(tmrWait_, &QTimer::timeout, this, &frmStart::tmrWait_Timer);
    tmrWait_->start();
}

void frmStart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    cmdOk_->setFocus();
}

void frmStart::tmrWait_Timer()
{
    tmrWait_->stop();
    cmdButtons_Click(0);
}

void frmStart::cmdButtons_Click(int index)
{
    if (done_)
        return;
    done_ = true;
    tmrWait_->stop();
    if (index != 0) {
        // Cancel: end before any database is opened or setting written.
        close();
        if (onFailed_)
            onFailed_(0);
        return;
    }
    const int mode = cboUser_->currentIndex() < 0 ? 0 : cboUser_->currentIndex();
    try {
        RunOkStep(static_cast<uint8_t>(mode));
    } catch (const db::DbError &e) {
        dialogs::MsgBox(QStringLiteral("%1 %2").arg(e.number()).arg(e.text()), dialogs::Icon::Critical);
        close();
        if (onFailed_)
            onFailed_(1);
        return;
    }
    close();
    if (onReady_)
        onReady_();
}

} // namespace dravin::app
