#include "print/windows/frmSelect.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "print/printjob.h"
#include "print/windows/frmPrint.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravin::print {

namespace {
constexpr int16_t kTextCaption = 32156;
constexpr int16_t kTextOk = 248;
constexpr int16_t kTextCancel = 144;
// "Nothing is chosen: tick at least one entry to print."
constexpr int16_t kTextNothingChosen = 30354;
} // namespace

frmSelect::frmSelect(frmPrint &owner, QWidget *parent)
    : QDialog(parent), owner_(owner), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmSelect"));
    setModal(true);
    list_->setObjectName(QStringLiteral("lstItems"));

    // The entries: the label column of the data rows, or for the column-wise
    // programs the titles of the data columns.  An entry without a text
    // shows its position.
    const PrintSnapshot &snap = owner_.snapshot();
    const PrintGrid &g = snap.grid;
    const bool byColumns = RangeByColumns(snap.mmc_no);
    const int first = byColumns ? g.fixedCols() : g.fixedRows();
    const int end = byColumns ? g.cols() : g.rows();
    for (int i = first; i < end; ++i) {
        QString text = byColumns ? g.cell(0, i) : g.cell(i, 0);
        if (text.isEmpty())
            text = QStringLiteral("(%1)").arg(i - first + 1);
        auto *item = new QListWidgetItem(text, list_);
        const bool shown = byColumns ? g.colWidth(i) != 0 : g.rowHeight(i) != 0;
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        positions_ << i;
    }

    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("cmdButton_0"));
    ok->setProperty("Tag", kTextOk);
    ok->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cmdButton_1"));
    cancel->setProperty("Tag", kTextCancel);
    connect(ok, &QPushButton::clicked, this, [this] { cmdButton_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdButton_Click(1); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    setWindowTitle(app::GetLangText(kTextCaption));
    app::SetFormCaptions(this);
    app::State &s = app::state();
    s.FormOpen[app::FormSelect] = true;
    s.FormTable[app::FormSelect] = this;
    loaded_ = true;
}

frmSelect::~frmSelect()
{
    Form_Unload();
}

void frmSelect::choose(const QVector<int> &positions)
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(positions.contains(positions_[i]) ? Qt::Checked : Qt::Unchecked);
}

void frmSelect::cmdButton_Click(int index)
{
    if (index == 0) {
        QVector<int> chosen;
        for (int i = 0; i < list_->count(); ++i)
            if (list_->item(i)->checkState() == Qt::Checked)
                chosen << positions_[i];
        // A range of nothing would print an empty page: the user is told and
        // the window stays for another choice.
        if (chosen.isEmpty()) {
            dialogs::MsgBox(app::GetLangText(kTextNothingChosen), dialogs::Icon::Information, dialogs::Buttons::Ok,
                            app::GetLangText(kTextCaption), {}, this);
            return;
        }
        PrintSnapshot &snap = owner_.snapshot();
        ApplyRange(snap.grid, snap.mmc_no, chosen);
        owner_.PrintForEachMMC();
        done(QDialog::Accepted);
        return;
    }
    done(QDialog::Rejected);
}

void frmSelect::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmSelect::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    app::State &s = app::state();
    s.FormOpen[app::FormSelect] = false;
    if (s.FormTable[app::FormSelect] == this)
        s.FormTable[app::FormSelect] = nullptr;
}

} // namespace dravin::print
