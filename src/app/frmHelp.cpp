#include "app/frmHelp.h"

#include "core/language.h"
#include "core/maincommands.h"
#include "core/mainwindow_api.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dravin::app {

namespace {

constexpr int16_t kTextHelp = 113;
constexpr int16_t kTextMissing = 9520;
constexpr int16_t kTextContents = 30360;
constexpr int16_t kTextBack = 30380;
constexpr int16_t kTextForward = 30381;
constexpr int16_t kTextClose = 30382;

QPointer<frmHelp> &theWindow()
{
    static QPointer<frmHelp> window;
    return window;
}

void sayMissing(const QString &path, QWidget *parent)
{
    dialogs::MsgBox(GetLangText(kTextMissing) + u'\n' + path, dialogs::Icon::Information, dialogs::Buttons::Ok, {},
                    {}, parent);
}

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("helpBrowser"));
    // Only the pages of the help are followed; nothing goes to another
    // program.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    // Relative links resolve against the page shown.
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        sayMissing(url.isLocalFile() ? url.toLocalFile() : url.toString(), window());
        return;
    }
    QTextBrowser::doSetSource(url, type);
}

frmHelp::frmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(GetLangText(kTextHelp));
    browser = new HelpBrowser(this);
    cmdContents = new QPushButton(GetLangText(kTextContents), this);
    cmdBack = new QPushButton(GetLangText(kTextBack), this);
    cmdForward = new QPushButton(GetLangText(kTextForward), this);
    cmdClose = new QPushButton(GetLangText(kTextClose), this);
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdContents);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdForward);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);
    resize(640, 560);

    connect(cmdContents, &QPushButton::clicked, this, [this] {
        const QString contents = HelpFilePath(state().LangIndex);
        if (QFileInfo(contents).isFile())
            browser->setSource(QUrl::fromLocalFile(contents));
        else
            sayMissing(contents, this);
    });
    connect(cmdBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(browser, &QTextBrowser::backwardAvailable, cmdBack, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, cmdForward, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser->documentTitle();
        setWindowTitle(title.isEmpty() ? GetLangText(kTextHelp) : GetLangText(kTextHelp) + QStringLiteral(" - ") + title);
    });
}

void frmHelp::showPage(const QString &path)
{
    browser->setSource(QUrl::fromLocalFile(path));
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

frmHelp *helpWindow() { return theWindow(); }

bool ShowHelpPage(const QUrl &page)
{
    QWidget *owner = mainWindow() ? mainWindow()->window() : nullptr;
    if (!page.isLocalFile() || !QFileInfo(page.toLocalFile()).isFile()) {
        sayMissing(page.isLocalFile() ? page.toLocalFile() : page.toString(), owner);
        return false;
    }
    QPointer<frmHelp> &window = theWindow();
    // The window belongs to the main window; a new main window gets a new one.
    if (window && window->parentWidget() != owner)
        delete window.data();
    if (!window)
        window = new frmHelp(owner);
    window->showPage(page.toLocalFile());
    return true;
}

} // namespace dravin::app
