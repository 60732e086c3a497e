// The main window's controls: menus with their text ids, the toolbar, the
// tree pane and the status bar.
#include "app/mdiDravin.h"

#include "core/language.h"
#include "core/state.h"
#include "widgets/icons.h"
#include "widgets/menukeys.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace dravin::app {

namespace {

struct EntryDef {
    const char *caption;     // design caption; "-" a separator
    int textId;              // -1: keeps the design caption
    const char *shortcut;    // empty: none
    bool hidden;             // hidden at design
};

// Menu entries in index order; the text id of entry i is the menu's base + i.
// Every entry whose window is built is shown, the state table enabling it;
// only the Russian language (no texts of its own) stays hidden.
const EntryDef kFileMenu[] = {
    {"&New...", 20, "Ctrl+N", false},
    {"&Open...", 21, "Ctrl+O", false},
    {"&Close", 22, "", false},
    {"&Save As", 23, "Ctrl+S", false},
    {"-", -1, "", false},
    {"&Print...", 25, "Ctrl+P", false},
    {"-", -1, "", false},
    {"&Exit", 27, "Ctrl+E", false},
};
const EntryDef kLinkMenu[] = {
    {"&Mode : On-Line", 35, "", false},
    {"&Mode : Off-Line", 36, "", false},
    {"&Download from System", 37, "", false},
    {"&Upload to System", 38, "", false},
    {"-", -1, "", false},
    {"Comm&Setup", 40, "", false},
    {"-", -1, "", false},
    {"MODEM &Test", 42, "", false},
};
const EntryDef kOptMenu[] = {
    {"File &Import ", 50, "", false},
    {"File &Upload", 51, "", false},
    {"File Upload_&Offline", 52, "", false},
    {"&Database Conversion", 53, "", false},
    {"Select &Langusge", 54, "", false},
};
const EntryDef kCardMenu[] = {
    {"&Set Card Configuration", 60, "", false},
    {"&View Card Configuration", 61, "", false},
};
const EntryDef kWindowMenu[] = {
    {"&Display Setup", 70, "", false},
    {"-", -1, "", false},
    {"&Cascade", 72, "", false},
    {"Tile &Horizontally", 73, "", false},
    {"Tile &Vertically", 74, "", false},
    {"&Arrange Icons", 75, "", false},
    {"-", -1, "", false},
    {"Close A&ll", 77, "", false},
};
const EntryDef kHelpMenu[] = {
    {"&Contents/Index", 85, "F1", false},
    {"&About  Dravin", 86, "Ctrl+A", false},
    {"About  Dravin &History", 87, "", false},
    {"&Database Conversion Informations", 88, "", false},
};
const EntryDef kRptMenu1[] = {
    {"Extension &List", -1, "", false},
    {"Extension &Details", -1, "", false},
    {"&Key Programming", -1, "", false},
};
const EntryDef kRptMenu2[] = {
    {"Trunk &List", -1, "", false},
    {"&DID Translation", -1, "", false},
};
const EntryDef kRptMenu3[] = {
    {"&Pickup Groups", -1, "", false},
    {"&Station Groups", -1, "", false},
    {"&Internal Page Zones", -1, "", false},
    {"&External Page Zones", -1, "", false},
};
const EntryDef kRptMenu4[] = {
    {"&Holiday Schedule", -1, "", false},
    {"&System Speed Dial", -1, "", false},
    {"&Authorisation Codes", -1, "", false},
    {"Account &Codes", -1, "", false},
    {"CLIP &Translation", -1, "", false},
};
const char *const kMainMenus[] = {"&File", "&Link", "&Option", "&Card Configuration", "&Window", "&Help", "&Report"};
const char *const kRptHeads[] = {"&Extension Reports", "&Trunk Reports", "&Group Reports", "Tables"};
const char *const kLanguages[] = {"English", "Korean", "German", "Portugal", "Norsk", "Danish",
                                  "Dutch", "Italian", "Spanish", "Swedish", "Russian"};

// Toolbar buttons 1 to 23: name, tooltip text id (0: a separator), the
// picture's freedesktop name and the fallbacks when the theme has none.
struct ButtonDef {
    const char *name;
    int tooltipId;
    const char *theme;
    QStyle::StandardPixmap picture;
    widgets::Picture drawn = widgets::Picture::None;
};
const ButtonDef kButtons[24] = {
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"New", 100, "document-new", QStyle::SP_FileIcon},
    {"Open", 101, "document-open", QStyle::SP_DialogOpenButton},
    {"Close", 102, "document-close", QStyle::SP_DialogCloseButton},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Change layout", 103, "view-list-tree", QStyle::SP_FileDialogListView},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"On line", 104, "network-wired", QStyle::SP_DriveNetIcon},
    {"Off line", 105, "network-offline", QStyle::SP_BrowserStop},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Upload", 106, "go-up", QStyle::SP_ArrowUp},
    {"Download", 107, "go-down", QStyle::SP_ArrowDown},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Card", 108, nullptr, QStyle::SP_CustomBase, widgets::Picture::Card},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Program files", 109, "folder", QStyle::SP_DirIcon},
    {"Setup", 110, "preferences-system", QStyle::SP_ComputerIcon},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Exit", 111, "application-exit", QStyle::SP_DialogCancelButton},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"About", 112, "help-about", QStyle::SP_MessageBoxInformation},
    {"Help", 113, "help-contents", QStyle::SP_MessageBoxQuestion},
    {"", 0, nullptr, QStyle::SP_CustomBase},
    {"Customer utility", 114, "applications-utilities", QStyle::SP_DesktopIcon},
};

} // namespace

std::vector<QAction *> &mdiDravin::menuVector(Menu menu) { return menus_[static_cast<size_t>(menu)]; }
const std::vector<QAction *> &mdiDravin::menuVector(Menu menu) const { return menus_[static_cast<size_t>(menu)]; }

QAction *mdiDravin::entry(Menu menu, int index) const
{
    const auto &v = menuVector(menu);
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<size_t>(index)] : nullptr;
}

QString mdiDravin::commandName(Menu menu, int index) const
{
    const QAction *a = entry(menu, index);
    return a ? a->text() : QString();
}

int mdiDravin::entryCount(Menu menu) const { return static_cast<int>(menuVector(menu).size()); }

QAction *mdiDravin::toolButton(int number) const
{
    return number >= 1 && number <= 23 ? buttons_[static_cast<size_t>(number)] : nullptr;
}

QLabel *mdiDravin::statusPanel(int number) const
{
    return number >= 1 && number <= 6 ? panels_[static_cast<size_t>(number - 1)] : nullptr;
}

void mdiDravin::buildMenus()
{
    auto fill = [this](QMenu *menu, Menu which, const EntryDef *defs, size_t count, auto onClick) {
        auto &v = menuVector(which);
        for (size_t i = 0; i < count; ++i) {
            const EntryDef &d = defs[i];
            QAction *a;
            if (QLatin1String(d.caption) == QLatin1String("-")) {
                a = menu->addSeparator();
            } else {
                a = menu->addAction(QString::fromLatin1(d.caption));
                const int index = static_cast<int>(i);
                connect(a, &QAction::triggered, this, [onClick, index] { onClick(index); });
            }
            if (d.textId >= 0)
                a->setProperty("Tag", QString::number(d.textId));
            if (*d.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
            if (d.hidden) {
                a->setVisible(false);
                a->setProperty("hiddenAtDesign", true);
            }
            v.push_back(a);
        }
    };
    QMenuBar *bar = menuBar();
    auto &mains = menuVector(Menu::Main);
    for (int i = 0; i < 7; ++i) {
        QMenu *m = bar->addMenu(QString::fromLatin1(kMainMenus[i]));
        m->setProperty("Tag", QString::number(i));
        mnuMain_[static_cast<size_t>(i)] = m;
        mains.push_back(m->menuAction());
    }

    fill(mnuMain_[0], Menu::File, kFileMenu, std::size(kFileMenu), [this](int i) { File_Menu_Click(i); });
    fill(mnuMain_[1], Menu::Link, kLinkMenu, std::size(kLinkMenu), [this](int i) { Link_Menu_Click(i); });

    // Option: entry 4 heads the language submenu.
    fill(mnuMain_[2], Menu::Opt, kOptMenu, 4, [this](int i) { Opt_Menu_Click(i); });
    mnuLangMenu_ = mnuMain_[2]->addMenu(QString::fromLatin1(kOptMenu[4].caption));
    QAction *langHead = mnuLangMenu_->menuAction();
    langHead->setProperty("Tag", QString::number(kOptMenu[4].textId));
    menuVector(Menu::Opt).push_back(langHead);
    auto &langs = menuVector(Menu::Lang);
    for (int i = 0; i < static_cast<int>(std::size(kLanguages)); ++i) {
        QAction *a = mnuLangMenu_->addAction(QString::fromLatin1(kLanguages[i]));
        a->setCheckable(true);
        // German, Portugal and Norsk are never offered; the others only
        // when every text of theirs is there.
        if ((i >= 2 && i <= 4) || !LanguageOffered(i))
            a->setEnabled(false);
        if (i == 10) {
            a->setVisible(false);
            a->setProperty("hiddenAtDesign", true);
        }
        // The sheets close when a language is chosen, not while the menu
        // pops up: a question asked from inside the popping-up menu would
        // run while the menu is still being shown.  A sheet that stays
        // open (Cancel, a failed save) keeps the language as it is.
        connect(a, &QAction::triggered, this, [this, i] {
            if (Opt_Menu_Click(4))
                mnuLang_Click(i);
            tickLanguage(state().LangIndex);   // a refused change keeps the tick where it was
        });
        langs.push_back(a);
    }

    fill(mnuMain_[3], Menu::Card, kCardMenu, std::size(kCardMenu), [this](int i) { Card_Menu_Click(i); });
    fill(mnuMain_[4], Menu::Window, kWindowMenu, std::size(kWindowMenu), [this](int i) { Window_Menu_Click(i); });
    connect(mnuMain_[4], &QMenu::aboutToShow, this, &mdiDravin::fillWindowList);
    fill(mnuMain_[5], Menu::Help, kHelpMenu, std::size(kHelpMenu), [this](int i) { Help_Menu_Click(i); });

    // Report: four heads, each with its entries.
    const Menu subs[] = {Menu::Rpt1, Menu::Rpt2, Menu::Rpt3, Menu::Rpt4};
    const std::pair<const EntryDef *, size_t> entries[] = {
        {kRptMenu1, std::size(kRptMenu1)}, {kRptMenu2, std::size(kRptMenu2)},
        {kRptMenu3, std::size(kRptMenu3)}, {kRptMenu4, std::size(kRptMenu4)}};
    for (int h = 0; h < 4; ++h) {
        QMenu *head = mnuMain_[6]->addMenu(QString::fromLatin1(kRptHeads[h]));
        head->setProperty("Tag", QString::number(90 + h));
        menuVector(Menu::Rpt).push_back(head->menuAction());
        fill(head, subs[h], entries[h].first, entries[h].second, [this, h](int i) { Rpt_Menu_Click(h + 1, i); });
    }
}

void mdiDravin::buildToolbar()
{
    tbrMmc_ = addToolBar(QStringLiteral("tbrMmc"));
    tbrMmc_->setObjectName(QStringLiteral("tbrMmc"));
    tbrMmc_->setMovable(false);
    tbrMmc_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbrMmc_->setIconSize(QSize(24, 24));
    for (int n = 1; n <= 23; ++n) {
        const ButtonDef &d = kButtons[n];
        QAction *a;
        if (d.tooltipId == 0) {
            a = tbrMmc_->addSeparator();
        } else {
            a = tbrMmc_->addAction(widgets::commandIcon(d.theme, d.drawn, d.picture, style()), QString());
            a->setObjectName(QString::fromLatin1(d.name));
            a->setProperty("Tag", QString::number(d.tooltipId));
            connect(a, &QAction::triggered, this, [this, n] { tbrMmc_ButtonClick(n); });
        }
        buttons_[static_cast<size_t>(n)] = a;
    }
}

void mdiDravin::buildTreePane()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    picForm_ = new QWidget(central);
    picForm_->setObjectName(QStringLiteral("picForm"));
    lblMode_ = new QLabel(QStringLiteral("Functional  Mode"), picForm_);
    lblMode_->setObjectName(QStringLiteral("lblMode"));
    lblMode_->setAlignment(Qt::AlignCenter);
    QFont bold = lblMode_->font();
    bold.setBold(true);
    lblMode_->setFont(bold);
    imgCancel_ = new QToolButton(picForm_);
    imgCancel_->setObjectName(QStringLiteral("imgCancel"));
    imgCancel_->setAutoRaise(true);
    imgCancel_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(imgCancel_, &QToolButton::clicked, this, &mdiDravin::imgCancel_Click);
    tvTreeView_ = new QTreeWidget(picForm_);
    tvTreeView_->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView_->setHeaderHidden(true);
    tvTreeView_->setRootIsDecorated(true);
    tvTreeView_->installEventFilter(this);
    connect(tvTreeView_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { tvTreeView_NodeClick(item); });
    connect(tvTreeView_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { tvTreeView_NodeClick(item); });
    connect(tvTreeView_, &QTreeWidget::itemDoubleClicked, this, [this] { tvTreeView_DblClick(); });
    imgSplitter_ = new QFrame(picForm_);
    imgSplitter_->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitter_->setFrameShape(QFrame::StyledPanel);
    imgSplitter_->setCursor(Qt::SizeHorCursor);
    imgSplitter_->installEventFilter(this);
    picForm_->installEventFilter(this);
    row->addWidget(picForm_);

    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setBackground(QColor(0x00, 0x80, 0x80));
    // A child window that closes gives way to the one the user was on before
    // it, not to the next one opened.
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    mdiArea_->viewport()->installEventFilter(this);
    row->addWidget(mdiArea_, 1);
    setCentralWidget(central);
    setPaneWidthTwips(paneTwips_);
}

void mdiDravin::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    const int stretch[] = {1, 4, 2, 2, 0, 0};
    for (size_t i = 0; i < panels_.size(); ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        panels_[i] = label;
        if (stretch[i] > 0)
            bar->addWidget(label, stretch[i]);
        else
            bar->addPermanentWidget(label);
    }
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &mdiDravin::updateClock);
    clock_->start();
    updateClock();
}

void mdiDravin::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    panels_[4]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    panels_[5]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

void mdiDravin::fillWindowList()
{
    // The open child windows, listed at the end of the Window menu.
    for (QAction *a : windowList_)
        delete a;
    windowList_.clear();
    const auto windows = mdiArea_->subWindowList();
    if (windows.isEmpty())
        return;
    windowList_.push_back(mnuMain_[4]->addSeparator());
    int n = 1;
    for (QMdiSubWindow *w : windows) {
        // An ampersand of the title is shown as itself, not as a shortcut mark.
        QString title = w->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        QAction *a = mnuMain_[4]->addAction(QStringLiteral("%1 %2").arg(n++).arg(title));
        a->setCheckable(true);
        // The current sheet stays current while the menu has the focus.
        a->setChecked(w == mdiArea_->currentSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { mdiArea_->setActiveSubWindow(w); });
        windowList_.push_back(a);
    }
    // Each window its own key: its number's digit, the tenth its 0, a
    // further one a free letter of its title.
    widgets::GiveAccessKeys(mnuMain_[4]);
}

QAction *mdiDravin::controlAction(MainControl control) const
{
    using C = MainControl;
    switch (control) {
    case C::FileNew: return entry(Menu::File, 0);
    case C::FileOpen: return entry(Menu::File, 1);
    case C::FileClose: return entry(Menu::File, 2);
    case C::FileSaveAs: return entry(Menu::File, 3);
    case C::FilePrint: return entry(Menu::File, 5);
    case C::LinkOnLine: return entry(Menu::Link, 0);
    case C::LinkOffLine: return entry(Menu::Link, 1);
    case C::LinkDownload: return entry(Menu::Link, 2);
    case C::LinkUpload: return entry(Menu::Link, 3);
    case C::LinkCommSetup: return entry(Menu::Link, 5);
    case C::LinkModemTest: return entry(Menu::Link, 7);
    case C::OptFileImport: return entry(Menu::Opt, 0);
    case C::OptFileUpload: return entry(Menu::Opt, 1);
    case C::OptFileUploadOffline: return entry(Menu::Opt, 2);
    case C::OptDbConversion: return entry(Menu::Opt, 3);
    case C::OptSelectLanguage: return entry(Menu::Opt, 4);
    case C::HelpConversionInfo: return entry(Menu::Help, 3);
    case C::CardMenu: return entry(Menu::Main, 3);
    case C::ReportMenu: return entry(Menu::Main, 6);
    case C::ReportDidTranslation: return entry(Menu::Rpt2, 1);
    case C::TbrNew: return toolButton(1);
    case C::TbrOpen: return toolButton(2);
    case C::TbrClose: return toolButton(3);
    case C::TbrLayout: return toolButton(5);
    case C::TbrOnLine: return toolButton(7);
    case C::TbrOffLine: return toolButton(8);
    case C::TbrUpload: return toolButton(10);
    case C::TbrDownload: return toolButton(11);
    case C::TbrCard: return toolButton(13);
    case C::TbrProgramFiles: return toolButton(15);
    case C::TbrSetup: return toolButton(16);
    case C::TbrUtilitySeparator: return toolButton(22);
    case C::TbrCustomerUtility: return toolButton(23);
    case C::TreePane: return nullptr;
    }
    return nullptr;
}

} // namespace dravin::app
