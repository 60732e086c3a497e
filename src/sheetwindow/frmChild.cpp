#include "sheetwindow/frmChild.h"

#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "sheetwindow/opener.h"
#include "sheetwindow/sheetlogic.h"
#include "widgets/gridview.h"
#include "widgets/icons.h"
#include "widgets/selectorcombo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace dravin::sheet {

namespace {

// The window's places and sizes are given in twips; 15 twips a pixel at the
// usual 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int kToolbarTwips = 645;

int px(int twips) { return twips / kTwipsPerPixel; }
int twips(int pixels) { return pixels * kTwipsPerPixel; }

std::optional<QString> g_commandLine;

// The picture of a toolbar button: the desktop theme's, else the style's
// or one drawn by the tool.
QIcon buttonIcon(const QStyle *style, int index)
{
    using widgets::Picture;
    struct Look {
        const char *theme;
        Picture drawn;
        QStyle::StandardPixmap standard;
    };
    Look look{nullptr, Picture::None, QStyle::SP_CustomBase};
    switch (index) {
    case FnSave: look = {"document-save", Picture::None, QStyle::SP_DialogSaveButton}; break;
    case FnPrint: look = {"document-print", Picture::Print, QStyle::SP_CustomBase}; break;
    case FnCut: look = {"edit-cut", Picture::Cut, QStyle::SP_CustomBase}; break;
    case FnCopy: look = {"edit-copy", Picture::Copy, QStyle::SP_CustomBase}; break;
    case FnPaste: look = {"edit-paste", Picture::Paste, QStyle::SP_CustomBase}; break;
    case FnFind: look = {"edit-find", Picture::None, QStyle::SP_FileDialogContentsView}; break;
    case FnPrevious: look = {"go-previous", Picture::None, QStyle::SP_ArrowBack}; break;
    case FnNext: look = {"go-next", Picture::None, QStyle::SP_ArrowForward}; break;
    case FnHelp: look = {"help-contents", Picture::None, QStyle::SP_DialogHelpButton}; break;
    case FnClose: look = {"window-close", Picture::None, QStyle::SP_DialogCloseButton}; break;
    case FnReload: look = {"view-refresh", Picture::None, QStyle::SP_BrowserReload}; break;
    case FnRepeat: look = {"edit-redo", Picture::Repeat, QStyle::SP_CustomBase}; break;
    default: break;
    }
    return widgets::commandIcon(look.theme, look.drawn, look.standard, style);
}

// The character a key makes, as the window's key handler takes it: a
// control key gives its control code (Ctrl+S 19).
int charCodeOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return event.key() - Qt::Key_A + 1;
    const QString t = event.text();
    return t.isEmpty() ? 0 : t.at(0).unicode();
}

bool shownDataCell(const grid::SheetGrid &g, int row, int col)
{
    return g.isDataCell(row, col) && g.rowIsShown(row) && g.colIsShown(col);
}

// Ctrl+Tab and Ctrl+Shift+Tab walk the child windows in the order they were
// opened, round and round; the area itself keeps them in the order they
// were last active in, which decides the window a close brings back.
void activateNeighbour(QMdiArea *area, QMdiSubWindow *from, int step)
{
    if (!area || !from)
        return;
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    const qsizetype count = windows.size();
    const qsizetype at = windows.indexOf(from);
    if (at < 0)
        return;
    for (qsizetype i = 1; i < count; ++i) {
        QMdiSubWindow *next = windows[((at + step * i) % count + count) % count];
        if (!next->isHidden()) {
            area->setActiveSubWindow(next);
            return;
        }
    }
}

// Sees every key pressed in a sheet window before the control that has the
// focus, and hands its character to that window.  Qt offers a key event to
// each parent in turn when the one before ignores it; the window sees it
// only at the first.
class KeyPreview : public QObject {
public:
    // Installed again by each new sheet window, which puts it before the
    // filters installed since (a multiple-document area's sees Ctrl+Tab too).
    static void ensureInstalled()
    {
        static KeyPreview *instance = nullptr;
        if (!instance && qApp)
            instance = new KeyPreview(qApp);
        if (instance)
            qApp->installEventFilter(instance);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if ((!press && event->type() != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(watched);
        // The desktop's keys of multiple-document windows, wherever the focus
        // is in a sheet window: they go to the sheet window (before the frame's
        // own shortcut, which would close it without the sheet's question),
        // not to its controls (Ctrl+F4 is no Cut of the grid's F4).
        if (const MdiKey mdi = mdiKeyOf(*key); mdi != MdiKey::None) {
            frmChild *sheet = sheetOf(widget);
            if (!sheet)
                return false;
            event->accept();
            if (press)
                sheet->mdiKey(mdi);
            return true;
        }
        if (!press)
            return false;
        if (event == last_ && key->timestamp() == lastTime_ && key->key() == lastKey_ && lastReceiver_
            && widget->isAncestorOf(lastReceiver_))
            return false;
        remember(key, widget);
        if (frmChild *sheet = sheetOf(widget)) {
            if (const int code = charCodeOf(*key)) {
                sheet->Form_KeyPress(code);
                // The function may have run a dialog whose own keys came by
                // here meanwhile: this key, which goes on to the parents of
                // its receiver, is the one seen.
                remember(key, widget);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    // The sheet window a widget lies in, within its top-level window.
    static frmChild *sheetOf(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *sheet = qobject_cast<frmChild *>(w))
                return sheet;
            if (w->isWindow())
                break;
        }
        return nullptr;
    }
    void remember(const QKeyEvent *key, QWidget *receiver)
    {
        last_ = key;
        lastTime_ = key->timestamp();
        lastKey_ = key->key();
        lastReceiver_ = receiver;
    }

    const QEvent *last_ = nullptr;
    quint64 lastTime_ = 0;
    int lastKey_ = 0;
    QPointer<QWidget> lastReceiver_;
};

} // namespace

MdiKey mdiKeyOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers m = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_F4 && m == Qt::ControlModifier)
        return MdiKey::Close;
    if (event.key() == Qt::Key_Tab && m == Qt::ControlModifier)
        return MdiKey::Next;
    if ((event.key() == Qt::Key_Backtab || event.key() == Qt::Key_Tab) && m == (Qt::ControlModifier | Qt::ShiftModifier))
        return MdiKey::Previous;
    return MdiKey::None;
}

QString SheetCommandLine()
{
    if (g_commandLine)
        return *g_commandLine;
    return app::CommandLineText(QCoreApplication::arguments());
}

void setSheetCommandLine(const QString &commandLine)
{
    if (commandLine.isEmpty())
        g_commandLine.reset();
    else
        g_commandLine = commandLine;
}

frmChild::frmChild(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    setFont(font);
    resize(px(11670), px(7980));
    buildControls();

    doc_.dialogParent = this;
    // The grid itself has the focus; an open cell editor keeps the
    // clipboard keys for its own text.
    doc_.focusedGrid = [this] {
        QWidget *f = QApplication::focusWidget();
        if (f && (f == grdForm || f == grdForm->viewport()))
            return 1;
        if (f && (f == grdToll || f == grdToll->viewport()))
            return 2;
        return 0;
    };
    doc_.closeWindow = [this] { frameWindow()->close(); };
    doc_.focusGroupSelector = [this] { cboGroup->setFocus(); };
    doc_.returnKeyboard = [this] { returnKeyboard(); };
    connect(&doc_, &SheetDoc::chromeChanged, this, &frmChild::showChrome);

    KeyPreview::ensureInstalled();
    doc_.Form_Initialize();
    showChrome();
    Form_Load();
}

frmChild::~frmChild()
{
    if (wheelHooked_)
        UnhookMouseWheel(this);
}

QAction *frmChild::button(int index) const
{
    if (index < 1 || index > kToolbarPositions)
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void frmChild::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar: the position of a button is the number of its function.
    tbrChild = new QToolBar(this);
    tbrChild->setObjectName(QStringLiteral("tbrChild"));
    tbrChild->setFixedHeight(px(kToolbarTwips));
    tbrChild->setIconSize(QSize(20, 20));
    for (int i = 1; i <= kToolbarPositions; ++i) {
        QAction *a = nullptr;
        if (IsSheetFunction(i)) {
            a = tbrChild->addAction(buttonIcon(style(), i), QString());
            connect(a, &QAction::triggered, this, [this, i] { tbrChild_ButtonClick(i); });
        } else {
            a = tbrChild->addSeparator();
        }
        a->setObjectName(QStringLiteral("tbrChild_%1").arg(i));
        // The buttons show pictures: no caption, the text as tooltip.
        if (const int16_t tag = ToolbarTag(i)) {
            a->setProperty("Tag", QString::number(tag));
            a->setText(QString());
            a->setToolTip(app::GetLangText(tag));
        }
        buttons_[static_cast<size_t>(i)] = a;
    }
    layout->addWidget(tbrChild);

    // The selector row.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(px(480));
    auto place = [](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(px(left), px(top), px(width), height > 0 ? px(height) : w->sizeHint().height());
    };
    lblTenant = new QLabel(Picture1);
    lblTenant->setObjectName(QStringLiteral("lblTenant"));
    lblTenant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblTenant, 150, 120, 1110, 195);
    cboTenant = new grid::SelectorCombo(Picture1);
    cboTenant->setObjectName(QStringLiteral("cboTenant"));
    cboTenant->setEditable(true);
    cboTenant->setInsertPolicy(QComboBox::NoInsert);
    place(cboTenant, 1320, 30, 705, 0);
    lblIndex1 = new QLabel(QStringLiteral("0"), Picture1);
    lblIndex1->setObjectName(QStringLiteral("lblIndex1"));
    place(lblIndex1, 2070, 90, 345, 315);
    lblIndex1->hide();
    lblGroup = new QLabel(QStringLiteral("Station"), Picture1);
    lblGroup->setObjectName(QStringLiteral("lblGroup"));
    lblGroup->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblGroup, 2100, 120, 1485, 255);
    cboGroup = new grid::SelectorCombo(Picture1);
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    cboGroup->setEditable(true);
    cboGroup->setInsertPolicy(QComboBox::NoInsert);
    place(cboGroup, 3630, 30, 2130, 0);
    lblMmc = new QLabel(QStringLiteral("MMC"), Picture1);
    lblMmc->setObjectName(QStringLiteral("lblMmc"));
    lblMmc->move(px(5850), px(120));
    lblMmc->adjustSize();
    lblMmc->hide();
    txtMmcGo = new QLineEdit(Picture1);
    txtMmcGo->setObjectName(QStringLiteral("txtMmcGo"));
    txtMmcGo->setAlignment(Qt::AlignCenter);
    txtMmcGo->setMaxLength(4);
    place(txtMmcGo, 6360, 90, 780, 285);
    txtMmcGo->hide();
    lblIndex2 = new QLabel(QStringLiteral("0"), Picture1);
    lblIndex2->setObjectName(QStringLiteral("lblIndex2"));
    place(lblIndex2, 7110, 120, 555, 255);
    lblIndex2->hide();
    txtMmc = new QLineEdit(Picture1);
    txtMmc->setObjectName(QStringLiteral("txtMmc"));
    txtMmc->setAlignment(Qt::AlignCenter);
    place(txtMmc, 8100, 90, 630, 285);
    txtMmc->hide();
    cboSort = new QComboBox(Picture1);
    cboSort->setObjectName(QStringLiteral("cboSort"));
    cboSort->setEditable(true);
    cboSort->setEditText(QStringLiteral("Combo1"));
    place(cboSort, 8790, 30, 1005, 0);
    cboSort->hide();
    txtTemp = new QLineEdit(Picture1);
    txtTemp->setObjectName(QStringLiteral("txtTemp"));
    place(txtTemp, 9810, 60, 675, 315);
    txtTemp->hide();
    layout->addWidget(Picture1);

    // The grids and the hint line on a grey ground.
    picBottom = new QWidget(this);
    picBottom->setObjectName(QStringLiteral("picBottom"));
    picBottom->setAutoFillBackground(true);
    QPalette pal = picBottom->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    picBottom->setPalette(pal);
    picBottom->setMinimumHeight(0);
    layout->addWidget(picBottom, 1);

    grdForm = new grid::GridView(&doc_.grdForm, picBottom);
    grdForm->setObjectName(QStringLiteral("grdForm"));
    grdForm->setGeometry(px(360), px(300), px(3075), px(3045));
    grdToll = new grid::GridView(&doc_.grdToll, picBottom);
    grdToll->setObjectName(QStringLiteral("grdToll"));
    grdToll->setGeometry(px(3990), px(300), px(4845), px(5895));
    grdToll->raise();
    lblInfo = new QLabel(picBottom);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    lblInfo->setAutoFillBackground(true);
    QPalette info = lblInfo->palette();
    info.setColor(QPalette::WindowText, Qt::red);
    info.setColor(QPalette::Window, Qt::cyan);
    lblInfo->setPalette(info);
    lblInfo->move(px(60), 0);
    lblInfo->hide();

    // Grid events go to the sheet.  Entering a cell reaches it through the
    // grid model, so that moves made by code are prepared as well.
    SheetDoc *d = &doc_;
    connect(grdForm, &grid::GridView::GridClick, d, &SheetDoc::grdForm_GridClick);
    connect(grdForm, &grid::GridView::GridDblClick, d, &SheetDoc::grdForm_GridDblClick);
    connect(grdForm, &grid::GridView::GridKeyDown, d, &SheetDoc::grdForm_GridKeyDown);
    connect(grdForm, &grid::GridView::BeforeCellEdit, d, &SheetDoc::grdForm_BeforeCellEdit);
    connect(grdForm, &grid::GridView::CellEditKeyPress, d, &SheetDoc::grdForm_CellEditKeyPress);
    connect(grdForm, &grid::GridView::AfterEdit, d, &SheetDoc::grdForm_AfterEdit);
    connect(grdToll, &grid::GridView::GridClick, d, &SheetDoc::grdToll_GridClick);
    connect(grdToll, &grid::GridView::GridDblClick, d, &SheetDoc::grdToll_GridDblClick);
    connect(grdToll, &grid::GridView::GridKeyDown, d, &SheetDoc::grdToll_GridKeyDown);
    connect(grdToll, &grid::GridView::BeforeCellEdit, d, &SheetDoc::grdToll_BeforeCellEdit);
    connect(grdToll, &grid::GridView::CellEditKeyPress, d, &SheetDoc::grdToll_CellEditKeyPress);
    connect(grdToll, &grid::GridView::AfterEdit, d, &SheetDoc::grdToll_AfterEdit);
    grdForm->installEventFilter(this);
    grdToll->installEventFilter(this);
    // The data cell the user was on in each grid, for the keyboard to come
    // back to once a function has ended the editing on the corner cell.
    const auto remember = [this](grid::SheetGrid &g, Cell &cell) {
        connect(&g, &grid::SheetGrid::cellEnter, this, [&g, &cell] {
            if (shownDataCell(g, g.row(), g.col()))
                cell = {g.row(), g.col()};
        });
    };
    remember(doc_.grdForm, lastDataCell_[0]);
    remember(doc_.grdToll, lastDataCell_[1]);

    bindSelector(cboTenant, doc_.env.cboTenant, lblTenant);
    bindSelector(cboGroup, doc_.env.cboGroup, lblGroup);
}

// The selector widget shows its model; the user's choice goes to the model,
// which raises the sheet's click handler.
void frmChild::bindSelector(grid::SelectorCombo *combo, SelectorModel &model, QLabel *label)
{
    auto typing = std::make_shared<bool>(false);
    auto sync = [combo, &model, label, typing] {
        if (*typing)
            return;
        const QSignalBlocker block(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        if (shown != model.entries()) {
            combo->clear();
            combo->addItems(model.entries());
        }
        combo->QComboBox::setCurrentIndex(model.listIndex());
        combo->setEditText(model.text());
        combo->setVisible(model.visible());
        combo->setEnabled(model.enabled());
        label->setText(model.caption());
        label->setVisible(model.visible());
    };
    connect(&model, &SelectorModel::changed, combo, sync);
    connect(combo, &grid::SelectorCombo::Click, &model, [combo, &model] { model.setListIndex(combo->listIndex()); });
    if (QLineEdit *edit = combo->lineEdit()) {
        connect(edit, &QLineEdit::textEdited, &model, [&model, typing](const QString &text) {
            *typing = true;
            model.typeText(text);
            *typing = false;
        });
        edit->installEventFilter(this);
    }
    combo->installEventFilter(this);
    sync();
}

void frmChild::showChrome()
{
    const SheetDoc &d = doc_;
    setWindowTitle(d.caption);
    txtMmc->setText(d.txtMmc);
    txtTemp->setText(d.env.txtTemp);
    lblIndex1->setText(d.env.lblIndex1);
    lblIndex2->setText(d.env.lblIndex2);
    lblInfo->setText(d.env.lblInfoText);
    lblInfo->adjustSize();
    lblInfo->setVisible(d.env.lblInfoVisible);
    lblInfo->raise();
    for (int i = 1; i <= kToolbarPositions; ++i)
        if (IsSheetFunction(i))
            buttons_[static_cast<size_t>(i)]->setEnabled(d.buttonEnabled(i));
}

QWidget *frmChild::frameWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return this;
}

void frmChild::mdiKey(MdiKey key)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    switch (key) {
    case MdiKey::Close:
        // As the sheet's Close: unsaved edits are saved, dropped or kept.
        if (doc_.buttonEnabled(FnClose))
            doc_.runFunction(FnClose);
        else
            frameWindow()->close();
        break;
    case MdiKey::Next: activateNeighbour(area, sub, 1); break;
    case MdiKey::Previous: activateNeighbour(area, sub, -1); break;
    case MdiKey::None: break;
    }
}

void frmChild::tbrChild_ButtonClick(int index)
{
    uint8_t fn = static_cast<uint8_t>(index);
    doc_.ExcutetbrChildFunction(fn);
}

void frmChild::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    if (!MouseHookDisabled(SheetCommandLine()))
        HookMouseWheel(this);
}

void frmChild::Form_Resize()
{
    const GridResize r = ResizeGridForm(twips(width()), twips(height()), kToolbarTwips);
    QSize size = grdForm->size();
    if (r.width)
        size.setWidth(px(*r.width));
    if (r.height)
        size.setHeight(px(*r.height));
    grdForm->resize(size);
}

void frmChild::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    app::State &s = app::state();
    if (s.ChildCount > 0)
        --s.ChildCount;
    if (wheelHooked_)
        UnhookMouseWheel(this);
}

void frmChild::focusCurrentCell()
{
    const bool toll = keyboardOnToll_ && doc_.grdToll.visible();
    grid::GridView *view = toll ? grdToll : grdForm;
    grid::SheetGrid &g = toll ? doc_.grdToll : doc_.grdForm;
    const bool onDataCell = shownDataCell(g, g.row(), g.col());
    QWidget *focus = QApplication::focusWidget();
    if (onDataCell && focus && (focus == view || view->isAncestorOf(focus)))
        return;
    if (!onDataCell) {
        const Cell last = lastDataCell_[toll ? 1 : 0];
        if (shownDataCell(g, last.row, last.col)) {
            g.select(last.row, last.col);
        } else {
            int row = g.fixedRows();
            while (row < g.rows() && !g.rowIsShown(row))
                ++row;
            int col = g.fixedCols();
            while (col < g.cols() && !g.colIsShown(col))
                ++col;
            if (row < g.rows() && col < g.cols() && g.isDataCell(row, col))
                g.select(row, col);
        }
    }
    view->setFocus(Qt::OtherFocusReason);
}

void frmChild::returnKeyboard()
{
    // A sheet that was closed, replaced or left for another leaves the
    // keyboard to the one the user now works in.
    FocusFrontSheet();
}

void frmChild::activated()
{
    // A click on a cell or a selector of the sheet brought it up: the keys
    // stay where the click put them.
    const QWidget *focus = QApplication::focusWidget();
    if (focusByClick_ && focus && isAncestorOf(focus))
        return;
    if (isVisible())
        focusCurrentCell();
}

QSize frmChild::sizeHint() const
{
    // The rows a sheet shows when the windows are cascaded or tiled where
    // the area has room.
    constexpr int kFewRows = 3;
    // The grid's height follows the window's less the room that Form_Resize
    // leaves above and below it.
    const int around = px(kToolbarTwips - 450 + 2000);
    return {leastWidth(), around + grdForm->heightForRows(kFewRows)};
}

QSize frmChild::minimumSizeHint() const
{
    // The grid's header and first row under the toolbar and the selectors:
    // a window too low for Form_Resize to size the grid keeps the grid's
    // height and shows its top.
    const int gridTop = px(kToolbarTwips) + Picture1->height() + grdForm->geometry().top();
    return {leastWidth(), gridTop + grdForm->heightForRows(1)};
}

int frmChild::leastWidth() const
{
    const int right = std::max({cboGroup->geometry().right(), cboTenant->geometry().right(), 320});
    return right + px(360);
}

void frmChild::closeWithoutQuestion()
{
    doc_.setModified(false);
    frameWindow()->close();
}

void frmChild::closeEvent(QCloseEvent *event)
{
    // Closed through its frame, with all child windows or with the tool:
    // the edits are saved or dropped as the user says; Cancel, or a save
    // that fails, keeps the window open with its edits, and the caller
    // stops there.
    lastClose_ = doc_.confirmDrop(regardless_ == 0);
    // Kept or closed, the keys then go to the sheet in front.
    FocusFrontSheetSoon();
    if (KeptOpen(lastClose_)) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmChild::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

bool frmChild::eventFilter(QObject *watched, QEvent *event)
{
    // Whether the control that now has the keyboard took it by a click.
    if (event->type() == QEvent::FocusIn)
        focusByClick_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
    // The grid the keyboard comes back to is the one that had it last.
    if (event->type() == QEvent::FocusIn && (watched == grdForm || watched == grdToll))
        keyboardOnToll_ = watched == grdToll;
    // The sheet's function keys (F1 Help to F10 Close) and its control keys
    // (Ctrl+S Save, Ctrl+P Print, ...) belong to the grid while it has the
    // focus, before any shortcut of the main window (F1 is also Help >
    // Contents there, Ctrl+S File > Save As, Ctrl+P File > Print).
    if (watched == grdForm && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool functionKey = key->modifiers() == Qt::NoModifier && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F10;
        const bool controlKey = key->modifiers() == Qt::ControlModifier && FunctionOfControlKey(charCodeOf(*key)) != 0;
        if (functionKey || controlKey) {
            event->accept();
            return true;
        }
        return false;
    }
    // Enter in the group selector chooses the entry typed.
    if ((watched == cboGroup || (cboGroup && watched == cboGroup->lineEdit())) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int code = 13;
            doc_.cboGroup_KeyDown(code, grid::GridView::shiftOf(key->modifiers()));
            return true;
        }
        return false;
    }
    // A selector takes only its own entries: typing that chose none (Enter
    // or the list chooses) is dropped when the focus leaves the selector,
    // which then shows again the entry whose data the sheet holds.  Its own
    // drop-down list and another window taking the focus keep the typing.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // An editable combo box takes the focus for its text box.
            if (watched == cboGroup || watched == cboGroup->lineEdit())
                doc_.env.cboGroup.dropTyping();
            else if (watched == cboTenant || watched == cboTenant->lineEdit())
                doc_.env.cboTenant.dropTyping();
        }
        return QWidget::eventFilter(watched, event);
    }
    // The wheel over the sheet moves its current row.
    if (event->type() == QEvent::Wheel && wheelHooked_) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return false;
        const QPoint at = wheel->position().toPoint();
        doc_.MouseWheel(static_cast<int>(wheel->buttons()), delta, at.x(), at.y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HookMouseWheel(frmChild *window)
{
    if (!window || window->wheelHooked_)
        return;
    window->wheelHooked_ = true;
    window->installEventFilter(window);
    window->grdForm->viewport()->installEventFilter(window);
}

void UnhookMouseWheel(frmChild *window)
{
    if (!window || !window->wheelHooked_)
        return;
    window->wheelHooked_ = false;
    window->removeEventFilter(window);
    if (window->grdForm)
        window->grdForm->viewport()->removeEventFilter(window);
}

} // namespace dravin::sheet
