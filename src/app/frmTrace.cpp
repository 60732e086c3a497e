#include "app/frmTrace.h"

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/state.h"
#include "app/mdiDravin.h"
#include "platform/system/paths.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace dravin::app {

namespace {
constexpr int kTwips = 15;

QString selectedTitle()
{
    const State &s = state();
    bool ok = false;
    const int index = s.SelectedMmc.toInt(&ok);
    if (ok && index >= 0 && index < s.MmcList.size())
        return s.MmcList[index].text;
    return {};
}
} // namespace

frmTrace::frmTrace(QWidget *parent)
    : QWidget(parent), dump_(system::writablePath(QStringLiteral("DumpData.txt")))
{
    setWindowTitle(QStringLiteral("Memory or Trace Dump"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(9870 / kTwips, 8175 / kTwips);
    dump_.title = selectedTitle();
    dump_.showProgress = [](const QString &l1, const QString &l2) { ShowDispMsg(l1, l2); };
    dump_.hideProgress = [] { HideDispMsg(); };

    optDump[0] = new QRadioButton(QStringLiteral("Memory Dump"), this);
    optDump[1] = new QRadioButton(QStringLiteral("Trace Dump"), this);
    optDump[0]->setChecked(true);
    txtAddr = new QLineEdit(this);
    txtAddr->setMaxLength(8);
    // The address is hexadecimal: other characters are not taken.
    txtAddr->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,8}")), txtAddr));
    chkFile = new QCheckBox(QStringLiteral("Save to file"), this);
    chkFile->setChecked(true);
    lblFile = new QLabel(dump_.filePath(), this);
    lblFile->setToolTip(dump_.filePath());
    const char *const captions[] = {"Start", "Previous", "Next", "Close"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(QLatin1String(captions[i]), this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    for (int i = 0; i < 2; ++i)
        connect(optDump[i], &QRadioButton::clicked, this, [this, i] { optDump_Click(i); });

    grdTrace = new QTableWidget(0, 17, this);
    grdTrace->verticalHeader()->hide();
    grdTrace->verticalHeader()->setDefaultSectionSize(20);
    grdTrace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList heads{QStringLiteral("Address")};
    for (int k = 0; k < 16; ++k)
        heads << QString::number(k, 16).toUpper();
    grdTrace->setHorizontalHeaderLabels(heads);
    // Each column at least as wide as its text in the font in use, and the
    // grid wide enough for all seventeen beside its vertical scroll bar, so
    // that the last byte is never cut off.
    const QFontMetrics metrics(grdTrace->font());
    const int margin = 2 * grdTrace->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdTrace) + 8;
    grdTrace->setColumnWidth(0, std::max({1500 / kTwips, metrics.horizontalAdvance(QStringLiteral("00000000")) + margin,
                                      metrics.horizontalAdvance(heads.first()) + margin}));
    for (int k = 1; k <= 16; ++k)
        grdTrace->setColumnWidth(k, qMax(500 / kTwips, metrics.horizontalAdvance(QStringLiteral("WW")) + margin));
    gridWidth_ = 2 * grdTrace->frameWidth() + grdTrace->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdTrace);
    for (int k = 0; k <= 16; ++k)
        gridWidth_ += grdTrace->columnWidth(k);

    auto *layout = new QGridLayout(this);
    layout->addWidget(optDump[0], 0, 0);
    layout->addWidget(optDump[1], 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Start Address"), this), 0, 2);
    layout->addWidget(txtAddr, 0, 3);
    layout->addWidget(chkFile, 1, 0);
    layout->addWidget(lblFile, 1, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : Command1)
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 4);
    layout->addWidget(grdTrace, 3, 0, 1, 4);
    layout->setRowStretch(3, 1);

    showButtons();
    ++state().ChildCount;
}

QSize frmTrace::sizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    return QWidget::sizeHint().expandedTo(QSize(gridWidth_ + m.left() + m.right(), 0));
}

frmTrace::~frmTrace()
{
    State &s = state();
    s.SelectedMmc.clear();
    --s.ChildCount;
}

void frmTrace::optDump_Click(int index)
{
    dump_.TraceMode = index != 0;
    // The trace dump always starts at its first page: the address is not used.
    txtAddr->setEnabled(!dump_.TraceMode);
}

void frmTrace::Command1_Click(int index)
{
    dump_.saveToFile = chkFile->isChecked();
    bool ok = false;
    switch (index) {
    case 0: ok = dump_.Start(txtAddr->text()); break;
    case 1: ok = dump_.Previous(); break;
    case 2: ok = dump_.Next(); break;
    default:
        if (QWidget *sub = parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub))
            sub->close();
        else
            close();
        return;
    }
    if (ok)
        showRows();
    showButtons();
}

void frmTrace::showRows()
{
    const auto &rows = dump_.rows;
    grdTrace->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *a = new QTableWidgetItem(rows[r].address);
        a->setTextAlignment(Qt::AlignCenter);
        grdTrace->setItem(r, 0, a);
        for (int k = 0; k < 16; ++k) {
            auto *c = new QTableWidgetItem(rows[r].cells[k]);
            c->setTextAlignment(Qt::AlignCenter);
            grdTrace->setItem(r, k + 1, c);
        }
    }
}

void frmTrace::showButtons()
{
    Command1[1]->setEnabled(dump_.previousEnabled);
    Command1[2]->setEnabled(dump_.nextEnabled);
}

void ShowTraceWindow()
{
    MainWindowApi *api = mainWindow();
    auto *main = api ? qobject_cast<mdiDravin *>(api->window()) : nullptr;
    if (!main || !main->mdiArea())
        return;
    auto *window = new frmTrace;
    QMdiSubWindow *sub = main->mdiArea()->addSubWindow(
        window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                    | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for every column where the frame has room; in a narrower
    // frame the window stays inside it and the grid scrolls sideways.
    sub->resize(sub->sizeHint()
                    .expandedTo(QSize(9870 / kTwips, 8175 / kTwips))
                    .boundedTo(main->mdiArea()->viewport()->size()));
    sub->show();
    main->mdiArea()->setActiveSubWindow(sub);
}

} // namespace dravin::app
