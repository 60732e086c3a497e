// The tool's own help window: the help pages the build writes, shown in a
// text browser, so help needs no outside viewer.  Links between the pages
// are followed in the window; Back and Forward walk its history; Contents
// shows the contents page of the language's help.  A link to a page that is
// not there leaves the window on its page and says which page is missing.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class QPushButton;
class QUrl;

namespace dravin::app {

// The browser of the help window: refuses to show a page that is missing.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
};

class frmHelp : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr);

    // Shows the page at `path` (a local file) and brings the window up.
    void showPage(const QString &path);

    HelpBrowser *browser = nullptr;
    QPushButton *cmdContents = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdForward = nullptr;
    QPushButton *cmdClose = nullptr;
};

// The help window in use, made on first use over the main window; null
// before that.
frmHelp *helpWindow();
// Shows `page` in the help window; false when it is not a local file that
// exists (the user is told which).
bool ShowHelpPage(const QUrl &page);

} // namespace dravin::app
