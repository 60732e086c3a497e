#include "dump/windows/frmPrintFile.h"

#include "dump/dumpfile.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/programlist.h"
#include "files/writetarget.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dravin::dump {

using app::GetLangText;

namespace {

constexpr int kTextNothingTicked = 32204;
constexpr int kTextFileFailed = 32205;
constexpr int kTextBlocksCut = 32650;

// Whether a program is listed under `hundred`: its number, or a four-digit
// sub-program's number divided by ten (6011 under 600, 1021 under 100).
bool UnderHundred(int16_t mmc, double hundred)
{
    const double sub = mmc / 10.0;
    return (hundred <= mmc && mmc < hundred + 100) || (hundred <= sub && sub < hundred + 100);
}

} // namespace

frmPrintFile::frmPrintFile(QWidget *parent) : QDialog(parent)
{
    app::State &s = app::state();
    setModal(true);
    setWindowTitle(GetLangText(370));

    lblPath = new QLabel(this);
    // The name shown is the name written, character for character.
    lblPath->setTextFormat(Qt::PlainText);
    lblPath->setWordWrap(true);
    cmdPath = new QPushButton(QStringLiteral("...."), this);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lblPath, 1);
    pathRow->addWidget(cmdPath);

    auto *lblKinds = new QLabel(QStringLiteral("MMC"), this);
    cboKinds = new QComboBox(this);
    cboKinds->setEditable(true);
    const int lastHundred = s.UserMode == app::SUPER ? 900 : 700;
    for (int h = 100; h <= lastHundred; h += 100)
        cboKinds->addItem(QString::number(h));
    cboKinds->setCurrentIndex(0);
    chkAll = new QCheckBox(GetLangText(371), this);
    cmdPrint = new QPushButton(GetLangText(372), this);
    cmdCancel = new QPushButton(GetLangText(373), this);
    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(lblKinds);
    commandRow->addWidget(cboKinds);
    commandRow->addWidget(chkAll);
    commandRow->addStretch(1);
    commandRow->addWidget(cmdPrint);
    commandRow->addWidget(cmdCancel);

    grdMMC = new QTableWidget(this);
    grdMMC->setColumnCount(3);
    grdMMC->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("MMC ") + GetLangText(8338), GetLangText(372)});
    grdMMC->setColumnHidden(0, true);
    grdMMC->verticalHeader()->hide();
    grdMMC->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdMMC->setSelectionMode(QAbstractItemView::NoSelection);
    grdMMC->setEditTriggers(QAbstractItemView::NoEditTriggers);

    lblMmc = new QLabel(this);
    lblMmc->setStyleSheet(QStringLiteral("color: blue"));
    prgTotal = new QProgressBar(this);
    prgTotal->setVisible(false);
    lblCount = new QLabel(this);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(prgTotal, 1);
    progressRow->addWidget(lblCount);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(commandRow);
    layout->addWidget(grdMMC, 1);
    layout->addWidget(lblMmc);
    layout->addLayout(progressRow);
    resize(420, 400);

    proposed_ = system::writablePath(QStringLiteral("Database.txt"));
    lblPath->setText(proposed_);

    try {
        app::MakeMmcList(app::ListDump, PrintMmcList);
    } catch (const std::exception &) {
        // The entries built before the failure are offered.
    }
    // A list without any row gives one blank entry: nothing to offer.
    PrintMmcList.erase(std::remove_if(PrintMmcList.begin(), PrintMmcList.end(),
                                      [](const app::MmcListEntry &e) { return e.mmc_no == 0 && e.text.isEmpty(); }),
                       PrintMmcList.end());
    for (app::MmcListEntry &e : PrintMmcList)
        e.selected = 0;
    DispMmcListIntoGrid();

    connect(cboKinds, qOverload<int>(&QComboBox::activated), this, [this] { DispMmcListIntoGrid(); });
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAll_Click(); });
    connect(cmdPath, &QPushButton::clicked, this, [this] { cmdPath_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdMMC, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { tickChanged(item); });

    s.FormOpen[app::FormPrintFile] = true;
}

frmPrintFile::~frmPrintFile()
{
    app::state().FormOpen[app::FormPrintFile] = false;
}

void frmPrintFile::DispMmcListIntoGrid()
{
    filling_ = true;
    grdMMC->setRowCount(0);
    const double hundred = cboKinds->currentText().trimmed().toDouble();
    int row = 0;
    for (int i = 0; i < PrintMmcList.size(); ++i) {
        const app::MmcListEntry &e = PrintMmcList[i];
        if (!UnderHundred(e.mmc_no, hundred))
            continue;
        grdMMC->insertRow(row);
        grdMMC->setItem(row, 0, new QTableWidgetItem(QString::number(i)));
        auto *title = new QTableWidgetItem(e.text);
        title->setFlags(Qt::ItemIsEnabled);
        grdMMC->setItem(row, 1, title);
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(e.selected != 0 ? Qt::Checked : Qt::Unchecked);
        grdMMC->setItem(row, 2, tick);
        ++row;
    }
    filling_ = false;
}

void frmPrintFile::tickChanged(QTableWidgetItem *item)
{
    if (filling_ || !item || item->column() != 2)
        return;
    const QTableWidgetItem *position = grdMMC->item(item->row(), 0);
    if (!position)
        return;
    const int i = position->text().toInt();
    if (i >= 0 && i < PrintMmcList.size())
        PrintMmcList[i].selected = item->checkState() == Qt::Checked ? 255 : 0;
}

void frmPrintFile::chkAll_Click()
{
    const uint8_t mark = chkAll->checkState() == Qt::Checked ? 255 : 0;
    for (app::MmcListEntry &e : PrintMmcList)
        e.selected = mark;
    DispMmcListIntoGrid();
}

void frmPrintFile::cmdPath_Click()
{
    dialogs::FileRequest request;
    request.save = true;
    request.title = GetLangText(9190);
    request.folder = system::writableFolder();
    request.filter = GetLangText(2213) + QStringLiteral(" (*.txt);;") + GetLangText(2212) + QStringLiteral(" (*)");
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = dialogs::service().file(request, this);
    // The one check of a file the user names for writing: refused in words
    // (the open site file under any name, a folder, a pipe, ...), or asked
    // about before what stands there is replaced.
    if (!chosen || chosen->trimmed().isEmpty()
        || !files::ConfirmWriteTarget(*chosen, files::WriteTargetKind::Document, this))
        return;
    // The name checked is the name written: as the user gave it, blanks at
    // either end included.
    confirmed_ = *chosen;
    lblPath->setText(*chosen);
}

bool frmPrintFile::cmdPrint_Click()
{
    // The name is taken once, as it stands, and written unchanged.
    const QString path = lblPath->text();
    if (path.trimmed().isEmpty()) {
        dialogs::MsgBox(GetLangText(9188), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, this);
        return false;
    }
    int total = 0;
    for (const app::MmcListEntry &e : PrintMmcList)
        if (e.selected == 255)
            ++total;
    if (total == 0) {
        // Nothing is written: the user is told so and may tick programs.
        dialogs::MsgBox(GetLangText(kTextNothingTicked), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, this);
        return false;
    }

    // The name the window proposed is asked about as a chosen one is (a
    // file there is replaced only on Yes), unless the user chose it.
    if (path == proposed_ && path != confirmed_) {
        if (!files::ConfirmWriteTarget(path, files::WriteTargetKind::Document, this))
            return false;
        confirmed_ = path;
    }

    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prgTotal->setMaximum(total);
    prgTotal->setValue(0);
    prgTotal->setVisible(true);

    QString error;
    bool ok = OpenPrintFile(path, &error);
    int written = 0;
    for (int i = 0; ok && i < PrintMmcList.size(); ++i) {
        const app::MmcListEntry &e = PrintMmcList[i];
        if (e.selected != 255)
            continue;
        ++written;
        lblMmc->setText(QStringLiteral("  ") + e.text + QStringLiteral("     ") + GetLangText(9189));
        lblMmc->repaint();
        lblCount->setText(QStringLiteral("%1/%2").arg(written).arg(total));
        lblCount->repaint();
        ok = WriteForEachMMC(e.mmc_no, e.text, &error);
        prgTotal->setValue(written);
        emit programWritten(written, total);
    }
    if (ok)
        ok = ClosePrintFile(&error);
    else
        DiscardPrintFile();

    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (!ok) {
        // The old file is kept; the window stays open for another path.
        prgTotal->setVisible(false);
        lblMmc->clear();
        lblCount->clear();
        dialogs::MsgBox(GetLangText(kTextFileFailed) + QStringLiteral("\n") + path + QStringLiteral("\n") + error,
                        dialogs::Icon::Critical, dialogs::Buttons::Ok, {}, {}, this);
        return false;
    }
    const QStringList cut = CutBlocks();
    // The run has ended: the line no longer says a program is being written.
    lblMmc->setText(cut.isEmpty() ? GetLangText(2210) : QString());
    if (cut.isEmpty())
        dialogs::MsgBox(GetLangText(2210), dialogs::Icon::Information, dialogs::Buttons::Ok, GetLangText(2211), {}, this);
    else
        // The file is written, but not whole: the user is told which blocks
        // an error cut short.
        dialogs::MsgBox(GetLangText(kTextBlocksCut) + QStringLiteral("\n") + cut.join(QStringLiteral("\n")),
                        dialogs::Icon::Warning, dialogs::Buttons::Ok, GetLangText(2211), {}, this);
    accept();
    return true;
}

void OpenPrintFileWindow(QWidget *parent)
{
    if (!app::state().ProgramDb)
        return;
    frmPrintFile window(parent);
    window.exec();
}

} // namespace dravin::dump
