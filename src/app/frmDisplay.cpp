#include "app/frmDisplay.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dravin::app {

namespace {

constexpr int kPreviewRows = 6;
constexpr int kPreviewCols = 3;
// The question of Close when colours were changed: it names the display
// settings, not a sheet.
constexpr int16_t kTextDisplayChanged = 32680;

QLabel *captionLabel(const QString &name, int textId, const QString &design, QWidget *parent)
{
    auto *l = new QLabel(design, parent);
    l->setObjectName(name);
    l->setProperty("Tag", textId);
    return l;
}

} // namespace

frmDisplay::frmDisplay(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Display Setup"));
    setModal(true);

    grdSheet_ = new QTableWidget(kPreviewRows, kPreviewCols, this);
    grdSheet_->setObjectName(QStringLiteral("grdSheet"));
    grdSheet_->horizontalHeader()->hide();
    grdSheet_->verticalHeader()->hide();
    grdSheet_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSheet_->setSelectionMode(QAbstractItemView::NoSelection);
    grdSheet_->setFocusPolicy(Qt::NoFocus);
    grdSheet_->horizontalHeader()->setDefaultSectionSize(64);
    grdSheet_->verticalHeader()->setDefaultSectionSize(20);
    grdSheet_->setFixedSize(64 * kPreviewCols + 4, 20 * kPreviewRows + 4);
    grdSheet_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdSheet_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < kPreviewRows; ++r)
        for (int c = 0; c < kPreviewCols; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grdSheet_->setItem(r, c, item);
        }

    auto *frame = new QGroupBox(QStringLiteral("Assign Sheet Color"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setProperty("Tag", 241);
    auto *grid = new QGridLayout(frame);
    lblRow_ = {captionLabel(QStringLiteral("lblFixed"), 242, QStringLiteral("Fixed Color"), frame),
               captionLabel(QStringLiteral("lblField_0"), 243, QStringLiteral("Field Color"), frame),
               captionLabel(QStringLiteral("lblField_1"), 244, QStringLiteral("Alternative"), frame)};
    for (int row = 0; row < 3; ++row)
        grid->addWidget(lblRow_[row], row, 0);
    for (int i = 0; i < DisplayColorCount; ++i) {
        const bool back = i % 2 == 0;
        auto *button = new QPushButton(back ? QStringLiteral("Back...") : QStringLiteral("Font..."), frame);
        button->setObjectName(QStringLiteral("cmdColor_%1").arg(i));
        button->setProperty("Tag", back ? 245 : 246);
        auto *swatch = new QLabel(frame);
        swatch->setObjectName(QStringLiteral("lblColor_%1").arg(i));
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        swatch->setAutoFillBackground(true);
        swatch->setFixedSize(32, 20);
        const int row = i / 2;
        const int col = 1 + (i % 2) * 2;
        grid->addWidget(button, row, col);
        grid->addWidget(swatch, row, col + 1);
        cmdColor_[i] = button;
        lblColor_[i] = swatch;
        connect(button, &QPushButton::clicked, this, [this, i] { cmdColor_Click(i); });
    }
    chkAlter_ = new QCheckBox(QStringLiteral("Use Alternative BackColor"), frame);
    chkAlter_->setObjectName(QStringLiteral("chkAlter"));
    chkAlter_->setProperty("Tag", 247);
    grid->addWidget(chkAlter_, 3, 0, 1, 5);

    const struct { int tag; const char *design; } buttons[] = {{248, "OK"}, {249, "Defalut"}, {250, "Close"}};
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(buttons[i].design), this);
        b->setObjectName(QStringLiteral("cmdButton_%1").arg(i));
        b->setProperty("Tag", buttons[i].tag);
        b->setAutoDefault(false);
        buttonRow->addWidget(b);
        cmdButton_[i] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }

    auto *top = new QHBoxLayout;
    top->addWidget(grdSheet_, 0, Qt::AlignTop);
    top->addWidget(frame, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
    connect(chkAlter_, &QCheckBox::toggled, this, [this] { chkAlter_Click(); });
}

frmDisplay::~frmDisplay()
{
    Form_Unload();
}

void frmDisplay::Form_Load()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->geometry().center() - rect().center());
    }
    setWindowTitle(GetLangText(240));
    SetFormCaptions(this);

    grdSheet_->item(0, 0)->setText(QStringLiteral("ABC"));
    grdSheet_->item(1, 1)->setText(QStringLiteral("123"));
    grdSheet_->item(1, 2)->setText(QStringLiteral("456"));

    setup_ = DisplaySetup::FromState();
    chkAlter_->setChecked(setup_.useAlter());
    cmdColor_[ColorAlterBack]->setEnabled(setup_.useAlter());
    lblColor_[ColorAlterBack]->setEnabled(setup_.useAlter());
    showColors();

    State &s = state();
    s.FormOpen[FormDisplay] = true;
    s.FormTable[FormDisplay] = this;
    loaded_ = true;
}

void frmDisplay::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    State &s = state();
    s.FormOpen[FormDisplay] = false;
    if (s.FormTable[FormDisplay] == this)
        s.FormTable[FormDisplay] = nullptr;
}

void frmDisplay::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmDisplay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The sample grid as a sheet grid shows the colours: the first row and
// column fixed, every other data row in the alternate colour.
void frmDisplay::showColors()
{
    const colors::SheetColors c = setup_.sheetColors();
    const QColor fixedBack = colors::ToQColor(c.BackColorFixed);
    const QColor fixedFore = colors::ToQColor(c.ForeColorFixed);
    const QColor back = colors::ToQColor(c.BackColor);
    const QColor fore = colors::ToQColor(c.ForeColor);
    const QColor alter = colors::ToQColor(c.BackColorAlternate);
    for (int r = 0; r < kPreviewRows; ++r)
        for (int col = 0; col < kPreviewCols; ++col) {
            QTableWidgetItem *item = grdSheet_->item(r, col);
            const bool fixed = r == 0 || col == 0;
            item->setBackground(fixed ? fixedBack : ((r - 1) % 2 == 1 ? alter : back));
            item->setForeground(fixed ? fixedFore : fore);
        }
    for (int i = 0; i < DisplayColorCount; ++i) {
        QPalette pal = lblColor_[i]->palette();
        const QColor colour = colors::ToQColor(setup_.color(i));
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::Window, colour);
        lblColor_[i]->setPalette(pal);
    }
}

QString frmDisplay::ColourDialogTitle(int index) const
{
    // The row's caption and the button's, without its accelerator mark and
    // the points that say it opens a dialog: "Fixed Color - Back".
    QString button = cmdColor_[index]->text().remove(u'&').trimmed();
    while (button.endsWith(u'.') || button.endsWith(QChar(0x2026)))
        button.chop(1);
    return lblRow_[index / 2]->text().remove(u'&').trimmed() + QStringLiteral(" - ") + button.trimmed();
}

void frmDisplay::cmdColor_Click(int index)
{
    if (index < 0 || index >= DisplayColorCount)
        return;
    const QColor start = colors::ToQColor(setup_.color(index));
    const auto chosen = dialogs::service().colour(start, ColourDialogTitle(index), this);
    setup_.chooseColor(index, chosen ? std::optional<int32_t>(colors::ToBgr(*chosen)) : std::nullopt);
    showColors();
}

void frmDisplay::chkAlter_Click()
{
    const bool on = chkAlter_->isChecked();
    cmdColor_[ColorAlterBack]->setEnabled(on);
    lblColor_[ColorAlterBack]->setEnabled(on);
    setup_.setUseAlter(on);
    showColors();
}

void frmDisplay::storeAndApply()
{
    ApplyToActiveSheet(setup_.sheetColors());
    setup_.store();
}

void frmDisplay::cmdButton_Click(int index)
{
    switch (index) {
    case 0:
        storeAndApply();
        done(QDialog::Accepted);
        break;
    case 1: {
        setup_.restoreDefaults();
        const QSignalBlocker block(chkAlter_);
        chkAlter_->setChecked(false);
        cmdColor_[ColorAlterBack]->setEnabled(false);
        lblColor_[ColorAlterBack]->setEnabled(false);
        showColors();
        break;
    }
    case 2:
        if (setup_.changed()
            && dialogs::MsgBox(GetLangText(kTextDisplayChanged), dialogs::Icon::Question, dialogs::Buttons::YesNo,
                               GetLangText(2011), {}, this)
                   == dialogs::Answer::Yes)
            storeAndApply();
        setup_.clearChanged();
        done(QDialog::Rejected);
        break;
    default:
        break;
    }
}

} // namespace dravin::app
