#include "app/frmDispMsg.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace dravin::app {

namespace {

constexpr int kWidth = 350;     // 5250 by 1935 twips
constexpr int kHeight = 129;
constexpr int kFrameMs = 100;
constexpr int kFrames = 16;

QWidget *mainWidget()
{
    MainWindowApi *api = mainWindow();
    return api ? api->window() : nullptr;
}

} // namespace

// --- the moving picture ------------------------------------------------------

DispMsgAnimation::DispMsgAnimation(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    setFixedSize(64, 32);
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

void DispMsgAnimation::start()
{
    frame_ = 0;
    timer_->start();
    update();
}

void DispMsgAnimation::stop()
{
    timer_->stop();
    frame_ = 0;
    update();
}

bool DispMsgAnimation::playing() const
{
    return timer_->isActive();
}

void DispMsgAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor folder(0xE0, 0xB0, 0x40);
    const int h = height();
    const int w = width();
    // Two folders, left and right.
    p.setPen(folder.darker(140));
    p.setBrush(folder);
    p.drawRect(2, h - 14, 16, 12);
    p.drawRect(w - 18, h - 14, 16, 12);
    if (!playing())
        return;
    // A page on an arc from the left folder to the right one.
    const double t = static_cast<double>(frame_) / (kFrames - 1);
    const int x = 6 + static_cast<int>(t * (w - 20));
    const int y = (h - 16) - static_cast<int>(4.0 * t * (1.0 - t) * (h - 18));
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(x, y, 8, 10);
}

// --- the window ----------------------------------------------------------------

frmDispMsg::frmDispMsg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmDispMsg"));
    setFixedSize(kWidth, kHeight);
    setModal(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(Frame1);

    auto *grid = new QGridLayout(Frame1);
    grid->setContentsMargins(8, 6, 8, 6);
    aniMessage = new DispMsgAnimation(Frame1);
    aniMessage->setObjectName(QStringLiteral("aniMessage"));
    for (int i = 0; i < 2; ++i) {
        lblDispMsg[i] = new QLabel(Frame1);
        lblDispMsg[i]->setObjectName(QStringLiteral("lblDispMsg%1").arg(i));
        lblDispMsg[i]->setWordWrap(true);
        lblDispMsg[i]->setAttribute(Qt::WA_TranslucentBackground);
    }
    prgLoad = new QProgressBar(Frame1);
    prgLoad->setObjectName(QStringLiteral("prgLoad"));
    prgLoad->setTextVisible(false);
    prgLoad->setValue(0);
    cmdCancel = new QPushButton(Frame1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    cmdCancel->setAutoDefault(false);

    grid->addWidget(aniMessage, 0, 0);
    grid->addWidget(lblDispMsg[0], 0, 1, 1, 2);
    grid->addWidget(prgLoad, 1, 0, 1, 3);
    grid->addWidget(lblDispMsg[1], 2, 0, 1, 2);
    grid->addWidget(cmdCancel, 2, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    connect(cmdCancel, &QPushButton::clicked, this, &frmDispMsg::cmdCancel_Click);
}

void frmDispMsg::Form_Load()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    cmdCancel->setText(GetLangText(144));
    QCoreApplication::processEvents();
}

void frmDispMsg::cmdCancel_Click()
{
    state().CancelRequest = true;
    cmdCancel->setEnabled(false);
}

frmDispMsg::~frmDispMsg()
{
    DispMsgWindowDestroyed(this);
}

void frmDispMsg::Form_Unload()
{
    EnableMainWindow(true);
}

void frmDispMsg::reject() {}

void frmDispMsg::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

// --- the seam ------------------------------------------------------------------

void frmDispMsg::showLines(const QString &caption1, const QString &caption2, bool enableCancel)
{
    if (enableCancel)
        cmdCancel->setEnabled(true);
    prgLoad->setValue(0);
    lblDispMsg[0]->setText(caption1);
    lblDispMsg[1]->setText(caption2);
    aniMessage->start();

    // Owned at the window-system level by the window it reports for: it
    // stays above it and out of the task bar.  That is the main window, or
    // the modal window that runs the work (an upload window, say): a modal
    // window blocks the input of every other window, so over one the
    // progress window is modal itself, and its Cancel can be pressed.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = modalOwner_;
    QWidget *owner = modal ? modal->window() : mainWidget();
    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (modality != windowModality()) {
        // The modality of a window counts from when it is shown.
        if (isVisible())
            hide();
        setWindowModality(modality);
    }
    modalOwner_ = modal;
    if (owner) {
        winId();
        if (QWindow *own = windowHandle(); own && owner->window()->windowHandle())
            own->setTransientParent(owner->window()->windowHandle());
    }
    show();
    raise();
}

void frmDispMsg::dismiss()
{
    aniMessage->stop();
    prgLoad->setValue(0);
    hide();
    Form_Unload();
    // Deleted once control is back in the event loop: HideDispMsg may run
    // inside a handler of the window itself.
    deleteLater();
}

void frmDispMsg::setCancelVisible(bool visible)
{
    cmdCancel->setVisible(visible);
}

int frmDispMsg::progressMaximum() const
{
    return prgLoad->maximum();
}

void frmDispMsg::setProgressValue(int value)
{
    prgLoad->setValue(value);
}

void frmDispMsg::setLineCaption(int line, const QString &caption)
{
    if (line >= 0 && line < int(lblDispMsg.size()))
        lblDispMsg[line]->setText(caption);
}

void frmDispMsg::setProgressMaximum(int maximum)
{
    prgLoad->setMaximum(maximum);
}

void InstallDispMsgWindow()
{
    DispMsgWindows windows;
    // No QWidget parent: disabling the main window disables every widget
    // below it, and the Cancel button must stay usable.  It is kept above the
    // main window as its transient window instead.
    windows.create = []() -> DispMsgWindow * {
        auto *form = new frmDispMsg;
        form->Form_Load();
        return form;
    };
    windows.enable = [](QWidget *window, bool enabled) { window->setEnabled(enabled); };
    SetDispMsgWindows(std::move(windows));
}

frmDispMsg *DispMsgDialog()
{
    return dynamic_cast<frmDispMsg *>(DispMsgForm());
}

} // namespace dravin::app
