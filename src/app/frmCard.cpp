#include "app/frmCard.h"

#include "core/language.h"
#include "core/state.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dravin::app {

namespace {

constexpr int kEscape = 27;
constexpr int kSlotRows = 10;

QString toneStyle(programs::CardViewModel::Tone tone)
{
    switch (tone) {
    case programs::CardViewModel::Tone::Card: return QStringLiteral("background-color: rgb(192, 255, 255);");
    case programs::CardViewModel::Tone::ControlSlot: return QStringLiteral("background-color: rgb(207, 255, 255);");
    case programs::CardViewModel::Tone::ButtonFace: break;
    }
    return {};
}

QLabel *header(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setMinimumHeight(25);
    return l;
}

} // namespace

frmCard::frmCard(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCard"));
    setModal(true);

    auto *layout = new QHBoxLayout(this);

    // The slot-number column and the three cabinet columns.
    for (int c = 0; c < 4; ++c) {
        auto *column = new QWidget(this);
        column->setObjectName(QStringLiteral("picCabinet%1").arg(c == 3 ? 4 : c));
        column->setFocusPolicy(Qt::NoFocus);
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(3);
        if (c == 3) {
            v->addWidget(header(GetLangText(228), column));
            for (int r = 0; r < kSlotRows; ++r) {
                auto *l = new QLabel(QString::number(r + 1), column);
                l->setAlignment(Qt::AlignCenter);
                l->setMinimumSize(49, 25);
                v->addWidget(l);
                rowLabels_.append(l);
            }
        } else {
            v->addWidget(header(GetLangText(static_cast<int16_t>(8655 + c)), column));
            for (int r = 0; r < kSlotRows; ++r) {
                auto *b = new QPushButton(column);
                const int index = c * 10 + r;
                b->setObjectName(QStringLiteral("cmdSlot%1").arg(index));
                b->setFixedSize(95, 25);
                b->setFocusPolicy(Qt::NoFocus);
                connect(b, &QPushButton::clicked, this, [this, index] { cmdSlot_Click(index); });
                v->addWidget(b);
                cmdSlot_.append(b);
            }
        }
        v->addStretch();
        picCabinet_.append(column);
    }
    // Slot-number column first, then the cabinets.
    layout->addWidget(picCabinet_[3]);
    for (int c = 0; c < 3; ++c)
        layout->addWidget(picCabinet_[c]);

    // The port panel: ports 0-15 on the left, 16-31 on the right.
    picPort_ = new QFrame(this);
    picPort_->setObjectName(QStringLiteral("picPort"));
    static_cast<QFrame *>(picPort_)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(picPort_)->setFrameShadow(QFrame::Sunken);
    picPort_->setAutoFillBackground(true);
    QPalette pal = picPort_->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    picPort_->setPalette(pal);
    picPort_->setFixedWidth(237);
    auto *grid = new QGridLayout(picPort_);
    grid->setVerticalSpacing(2);
    for (int p = 0; p < programs::CardViewModel::kPorts; ++p) {
        auto *l = new QLabel(picPort_);
        l->setObjectName(QStringLiteral("lblPort%1").arg(p));
        l->setMinimumHeight(16);
        grid->addWidget(l, p % 16, p / 16);
        lblPort_.append(l);
    }
    layout->addWidget(picPort_);

    Form_Load();
}

frmCard::~frmCard()
{
    Form_Unload();
}

void frmCard::Form_Load()
{
    setWindowTitle(GetLangText(150));
    State &s = state();
    if (s.ProgramDb && s.SheetInfoDb)
        model_.load(*s.ProgramDb, *s.SheetInfoDb, s.SystemKind);
    showModel();
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    s.FormOpen[FormCard] = true;
    s.FormTable[FormCard] = this;
    loaded_ = true;
}

void frmCard::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    State &s = state();
    s.FormOpen[FormCard] = false;
    if (s.FormTable[FormCard] == this)
        s.FormTable[FormCard] = nullptr;
}

void frmCard::showModel()
{
    for (int c = 0; c < 3; ++c)
        picCabinet_[c]->setVisible(c < model_.cabinetsShown());
    const int rows = model_.rowsShown();
    for (int r = 0; r < kSlotRows; ++r) {
        rowLabels_[r]->setVisible(r < rows);
        if (r < rows)
            rowLabels_[r]->setText(model_.rowLabels()[r]);
    }
    for (int i = 0; i < programs::CardViewModel::kButtons; ++i) {
        const auto &b = model_.button(i);
        QPushButton *w = cmdSlot_[i];
        w->setVisible(b.visible && i % 10 < rows);
        w->setText(b.caption);
        w->setEnabled(b.enabled);
        w->setStyleSheet(toneStyle(b.tone));
    }
    for (int p = 0; p < programs::CardViewModel::kPorts; ++p)
        lblPort_[p]->setText(model_.ports()[p]);
}

void frmCard::cmdSlot_Click(int index)
{
    model_.click(index);
    for (int p = 0; p < programs::CardViewModel::kPorts; ++p)
        lblPort_[p]->setText(model_.ports()[p]);
}

void frmCard::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmCard::Form_KeyDown(int keyCode)
{
    if (keyCode == kEscape)
        done(QDialog::Rejected);
}

// The buttons take no focus, so every key reaches the window; Esc closes
// it and no other key does anything.
void frmCard::keyPressEvent(QKeyEvent *event)
{
    Form_KeyDown(event->key() == Qt::Key_Escape ? kEscape : event->key());
    event->accept();
}

} // namespace dravin::app
