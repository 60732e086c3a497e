#include "print/windows/frmKeyPrint.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "sheetwindow/sheetdoc.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace dravin::print {

namespace {

constexpr int16_t kTextCaption = 32504;
constexpr int16_t kTextTopMargin = 32505;
constexpr int16_t kTextLeftMargin = 32506;
constexpr int16_t kTextBadMargin = 32507;

QPointer<frmKeyPrint> &openWindow()
{
    static QPointer<frmKeyPrint> window;
    return window;
}

} // namespace

frmKeyPrint::frmKeyPrint(QWidget *parent)
    : preview::PreviewWindow(parent), top_(new QLineEdit(this)), left_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmKeyPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTextSource([](int16_t id) { return app::GetLangText(id); });
    setWindowTitle(app::GetLangText(kTextCaption));
    app::SetFormCaptions(this);

    top_->setObjectName(QStringLiteral("txtTopMargin"));
    left_->setObjectName(QStringLiteral("txtLeftMargin"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(app::GetLangText(kTextTopMargin), this));
    row->addWidget(top_);
    row->addWidget(new QLabel(app::GetLangText(kTextLeftMargin), this));
    row->addWidget(left_);
    row->addStretch(1);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, row);

    margins_ = LoadKeyLabelMargins();
    top_->setText(margins_.top);
    left_->setText(margins_.left);
    connect(top_, &QLineEdit::editingFinished, this, [this] { applyMargins(); });
    connect(left_, &QLineEdit::editingFinished, this, [this] { applyMargins(); });
    connect(this, &preview::PreviewWindow::pageSetupChanged, this, [this] { compose(); });
}

frmKeyPrint::~frmKeyPrint()
{
    Form_Unload();
}

frmKeyPrint *frmKeyPrint::instance()
{
    return openWindow().data();
}

void frmKeyPrint::Form_Load(sheet::SheetDoc &sheet)
{
    Form_Load(TakePrintSnapshot(sheet.program(), sheet.caption, sheet.grdForm, nullptr, sheet.env.cboTenant,
                                sheet.env.cboGroup));
}

void frmKeyPrint::Form_Load(const PrintSnapshot &snapshot)
{
    snapshot_ = snapshot;
    app::State &s = app::state();
    s.FormOpen[app::FormKeyPrint] = true;
    s.FormTable[app::FormKeyPrint] = this;
    openWindow() = this;
    loaded_ = true;
    compose();
}

bool frmKeyPrint::applyMargins()
{
    const KeyLabelMargins typed{top_->text(), left_->text()};
    if (typed.top == margins_.top && typed.left == margins_.left)
        return true;
    // The message below takes the focus from the box, which finishes its
    // editing again: that second call does nothing.
    if (applying_)
        return false;
    applying_ = true;
    const bool taken = takeMargins(typed);
    applying_ = false;
    return taken;
}

bool frmKeyPrint::takeMargins(const KeyLabelMargins &typed)
{
    for (QLineEdit *box : {top_, left_}) {
        if (!box->text().trimmed().isEmpty() && !ParseKeyLabelMargin(box->text())) {
            dialogs::MsgBox(app::GetLangText(kTextBadMargin),
                            dialogs::Icon::Warning, dialogs::Buttons::Ok, windowTitle(), {}, this);
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    margins_ = typed;
    SaveKeyLabelMargins(margins_);
    compose();
    return true;
}

void frmKeyPrint::compose()
{
    preview::PreviewDocument &doc = document();
    doc.applySetting(preview::PreviewSetting::Standard);
    doc.setPageSetup(KeyLabelPageSetup(pageSetup(), margins_));
    ComposeKeyLabels(doc, snapshot_);
    showDocument();
}

void frmKeyPrint::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmKeyPrint::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    app::State &s = app::state();
    s.FormOpen[app::FormKeyPrint] = false;
    if (s.FormTable[app::FormKeyPrint] == this)
        s.FormTable[app::FormKeyPrint] = nullptr;
}

frmKeyPrint *ShowKeyPrintWindow(sheet::SheetDoc &sheet)
{
    frmKeyPrint *window = frmKeyPrint::instance();
    if (!window)
        window = new frmKeyPrint;
    window->Form_Load(sheet);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace dravin::print
