#include "import/windows/frmImport.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/spreadsheet/workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractTableModel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace dravin::import {

namespace {

QString T(int id) { return app::GetLangText(static_cast<int16_t>(id)); }

void Message(QWidget *parent, const QString &text, bool error, const QString &title)
{
    dialogs::MsgBox(text, error ? dialogs::Icon::Critical : dialogs::Icon::Information, dialogs::Buttons::Ok,
                    title, {}, parent);
}

// Column numbers are one or two digits.
class ColumnNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), editor));
        return editor;
    }
};

} // namespace

// The file grid's cells: the block of the last read (20 empty rows of 6
// columns before the first), under a header of column numbers.
class frmImport::CellModel : public QAbstractTableModel {
public:
    explicit CellModel(QObject *parent) : QAbstractTableModel(parent), cells_(20, 6) { cells_.addEmpty(20 * 6); }

    const spreadsheet::CellBlock &cells() const { return cells_; }
    void show(spreadsheet::CellBlock cells)
    {
        beginResetModel();
        cells_ = std::move(cells);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : cells_.rows(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : cells_.columns(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return cells_.text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(section + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    spreadsheet::CellBlock cells_;
};

frmImportQuestion::frmImportQuestion(const QString &message, bool allowAll, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportQuestion"));
    setWindowTitle(T(280));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T(296), this));
    lblMsg = new QLabel(message, this);
    lblMsg->setWordWrap(true);
    layout->addWidget(lblMsg);
    layout->addWidget(new QLabel(T(292), this));
    auto *buttons = new QHBoxLayout;
    chkAll = new QCheckBox(T(293), this);
    chkAll->setEnabled(allowAll);
    if (!allowAll)
        chkAll->setChecked(false);
    cmdYes = new QPushButton(T(32400), this);
    cmdNo = new QPushButton(T(32401), this);
    buttons->addWidget(chkAll);
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    layout->addLayout(buttons);
    connect(cmdYes, &QPushButton::clicked, this, [this] {
        answer_ = chkAll->isEnabled() && chkAll->isChecked() ? Answer::YesToAll : Answer::Yes;
        accept();
    });
    connect(cmdNo, &QPushButton::clicked, this, [this] {
        answer_ = chkAll->isEnabled() && chkAll->isChecked() ? Answer::NoToAll : Answer::No;
        reject();
    });
}

frmImport::frmImport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(T(280));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(900, 600);

    auto *top = new QGroupBox(T(281), this);
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(T(282), top));
    lblFile = new QLabel(top);
    lblFile->setAutoFillBackground(true);
    lblFile->setStyleSheet(QStringLiteral("background: rgb(224,224,224)"));
    lblFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    file->addWidget(lblFile, 1);
    cmdFile = new QPushButton(QStringLiteral("...."), top);
    file->addWidget(cmdFile);
    auto *cells = new QHBoxLayout;
    cells->addWidget(new QLabel(T(283), top));
    cboSheet = new QComboBox(top);
    cboSheet->setMinimumContentsLength(16);
    cells->addWidget(cboSheet);
    cells->addWidget(new QLabel(T(284), top));
    txtCell[0] = new QLineEdit(top);
    cells->addWidget(txtCell[0]);
    cells->addWidget(new QLabel(T(285), top));
    txtCell[1] = new QLineEdit(top);
    cells->addWidget(txtCell[1]);
    for (int i = 0; i < 3; ++i) {
        cmdButton[i] = new QPushButton(T(286 + i), top);
        cells->addWidget(cmdButton[i]);
    }
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addLayout(file);
    topLayout->addLayout(cells);

    grdFile = new QTableView(this);
    cellModel_ = new CellModel(grdFile);
    grdFile->setModel(cellModel_);
    grdFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFile->verticalHeader()->hide();

    auto *right = new QGroupBox(T(289), this);
    auto *rightLayout = new QVBoxLayout(right);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("MMC"), right));
    cboMmc = new QComboBox(right);
    for (int16_t p : ImportPrograms())
        cboMmc->addItem(QString::number(p));
    choice->addWidget(cboMmc);
    fraTenant = new QGroupBox(T(8000), right);
    auto *tenants = new QHBoxLayout(fraTenant);
    optTenant[0] = new QRadioButton(QStringLiteral("1"), fraTenant);
    optTenant[1] = new QRadioButton(QStringLiteral("2"), fraTenant);
    optTenant[0]->setChecked(true);
    tenants->addWidget(optTenant[0]);
    tenants->addWidget(optTenant[1]);
    choice->addWidget(fraTenant);
    rightLayout->addLayout(choice);
    grdDatabase = new QTableWidget(1, 1, right);
    grdDatabase->setColumnCount(1);
    grdDatabase->setHorizontalHeaderLabels({T(291)});
    grdDatabase->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdDatabase->horizontalHeader()->setStretchLastSection(true);
    grdDatabase->setItemDelegateForColumn(0, new ColumnNumberDelegate(grdDatabase));
    grdDatabase->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                                 | QAbstractItemView::EditKeyPressed);
    rightLayout->addWidget(grdDatabase, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(grdFile, 3);
    body->addWidget(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(body, 1);

    connect(cmdFile, &QPushButton::clicked, this, [this] { cmdFile_Click(); });
    connect(cmdButton[0], &QPushButton::clicked, this, [this] { readCells(); });
    connect(cmdButton[1], &QPushButton::clicked, this, [this] { create(); });
    connect(cmdButton[2], &QPushButton::clicked, this, [this] { close(); });
    connect(cboMmc, &QComboBox::currentIndexChanged, this, [this] { cboMmc_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optTenant[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                tenant_ = i;
        });

    asker = [this](const QString &message, bool allowAll) {
        frmImportQuestion question(message, allowAll, this);
        question.exec();
        return question.answer();
    };

    cmdButton[1]->setEnabled(false);
    cboMmc->setCurrentIndex(0);
    cboMmc_Click();
    filePath_ = settings::get(QStringLiteral("FORMDEF"), QStringLiteral("IMPORT_FILE_PATH")).value_or(QString());
    // A stored path that leads to no file (or to a folder, a pipe, a
    // device) is forgotten.
    if (!filePath_.isEmpty() && system::CheckFileName(filePath_) != system::FileNameProblem::None)
        filePath_.clear();
    if (!filePath_.isEmpty())
        listSheets();
    lblFile->setText(filePath_);
    updateButtons();
    app::state().FormOpen[app::FormImport] = true;
}

frmImport::~frmImport() { app::state().FormOpen[app::FormImport] = false; }

int16_t frmImport::program() const { return static_cast<int16_t>(cboMmc->currentText().toInt()); }

void frmImport::listSheets()
{
    cboSheet->clear();
    QString error;
    auto book = spreadsheet::Workbook::open(filePath_, &error);
    if (!book) {
        Message(this, T(32407) + QStringLiteral("\n") + error, true, T(2024));
        return;
    }
    cboSheet->addItems(book->sheetNames());
}

void frmImport::updateButtons()
{
    if (cboSheet->count() == 0) {
        cboSheet->setEnabled(false);
        cmdButton[0]->setEnabled(false);
        cmdButton[1]->setEnabled(false);
    } else {
        cboSheet->setEnabled(true);
        cboSheet->setCurrentIndex(0);
    }
    if (!lblFile->text().isEmpty()) {
        if (cboSheet->count() > 0)
            cmdButton[0]->setEnabled(true);
    } else {
        cmdButton[0]->setEnabled(false);
        cmdButton[1]->setEnabled(false);
    }
}

void frmImport::cmdFile_Click()
{
    dialogs::FileRequest request;
    request.title = T(280);
    request.folder = filePath_.isEmpty() ? QString() : QFileInfo(filePath_).absolutePath();
    request.filter = T(2151) + QStringLiteral(" (*);;") + T(9187) + QStringLiteral(" (*.xls)");
    const auto chosen = dialogs::service().file(request, this);
    if (!chosen || chosen->isEmpty()) {
        if (cboSheet->count() > 0)
            cboSheet->setCurrentIndex(0);
        return;
    }
    chooseFile(*chosen);
}

void frmImport::chooseFile(const QString &path)
{
    // A name that leads to no file the reader can open is refused at once,
    // and the window stays as it was.
    if (!app::FileNameUsable(path, false, this, T(2024)))
        return;
    filePath_ = path;
    listSheets();
    lblFile->setText(filePath_);
    updateButtons();
}

void frmImport::readCells()
{
    const QString first = txtCell[0]->text(), second = txtCell[1]->text();
    if (first.trimmed().isEmpty()) {
        Message(this, T(2170), false, T(2024));
        txtCell[0]->setFocus();
        return;
    }
    if (second.trimmed().isEmpty()) {
        Message(this, T(2171), false, T(2024));
        txtCell[1]->setFocus();
        return;
    }
    auto letter = [](const QString &text) {
        const QChar c = text.at(0).toUpper();
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    };
    if (!letter(first)) {
        Message(this, T(2172), true, T(2024));
        txtCell[0]->clear();
        txtCell[0]->setFocus();
        return;
    }
    if (!letter(second)) {
        Message(this, T(2173), true, T(2024));
        txtCell[1]->clear();
        txtCell[1]->setFocus();
        return;
    }
    if (!app::FileNameUsable(filePath_, false, this, T(2024)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    spreadsheet::ReadFailure failure = spreadsheet::ReadFailure::None;
    std::optional<spreadsheet::CellBlock> cells;
    try {
        cells = spreadsheet::ReadWorkbookRange(filePath_, cboSheet->currentText().trimmed(), first.trimmed().toUpper(),
                                               second.trimmed().toUpper(), &error, &failure);
    } catch (const std::exception &e) {
        // Holding the cells read can run out of memory: the grid stays as
        // it was.
        cells.reset();
        failure = spreadsheet::ReadFailure::Unreadable;
        error = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!cells) {
        switch (failure) {
        case spreadsheet::ReadFailure::TooManyRows:
            Message(this, T(32408), true, T(2024));
            break;
        case spreadsheet::ReadFailure::Unreadable:
            Message(this, T(32407) + QStringLiteral("\n") + error, true, T(2024));
            break;
        default:
            Message(this, T(2180), true, T(2024));
            break;
        }
        return;
    }
    cellModel_->show(std::move(*cells));
    cmdButton[1]->setEnabled(true);
    settings::set(QStringLiteral("FORMDEF"), QStringLiteral("IMPORT_FILE_PATH"), filePath_);
}

void frmImport::chooseProgram(int16_t p)
{
    const int index = cboMmc->findText(QString::number(p));
    if (index >= 0)
        cboMmc->setCurrentIndex(index);
    cboMmc_Click();
}

void frmImport::cboMmc_Click()
{
    const int16_t p = program();
    fraTenant->setEnabled(UsesTenant(p));
    QStringList titles;
    if (auto *layout = app::state().SheetInfoDb.get())
        titles = FieldTitles(p, *layout);
    const int n = FieldCount(p);
    grdDatabase->clearContents();
    grdDatabase->setRowCount(n);
    QStringList labels;
    for (int i = 0; i < n; ++i) {
        labels << titles.value(i);
        grdDatabase->setItem(i, 0, new QTableWidgetItem(QString()));
        grdDatabase->item(i, 0)->setTextAlignment(Qt::AlignCenter);
    }
    grdDatabase->setVerticalHeaderLabels(labels);
}

void frmImport::create()
{
    if (running_)
        return;
    const int16_t p = program();
    const int n = FieldCount(p);
    QStringList typed, titles;
    for (int i = 0; i < n; ++i) {
        typed << (grdDatabase->item(i, 0) ? grdDatabase->item(i, 0)->text() : QString());
        auto *header = grdDatabase->verticalHeaderItem(i);
        titles << (header ? header->text() : QString());
    }
    ImportRequest request;
    const spreadsheet::CellBlock &cells = cellModel_->cells();
    if (const auto refusal = CheckMapping(p, typed, titles, cells.columns(), &request.columns)) {
        Message(this, refusal->text, refusal->error, refusal->title);
        if (refusal->clearCell && grdDatabase->item(refusal->fieldRow - 1, 0))
            grdDatabase->item(refusal->fieldRow - 1, 0)->setText(QString());
        grdDatabase->setCurrentCell(refusal->fieldRow - 1, 0);
        return;
    }
    auto &st = app::state();
    if (!st.ProgramDb || !st.SheetInfoDb) {
        Message(this, T(32409), true, T(32402));
        return;
    }
    request.program = p;
    request.tenant = tenant_;
    request.titles = titles;
    request.systemKind = st.SystemKind;
    request.specialText = T(10001);
    TakeMappedCells(request, cells);
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportOutcome outcome;
    QString failure;
    try {
        outcome = ImportToTable(*st.ProgramDb, *st.SheetInfoDb, request, [this](const QString &m, bool all) {
            QApplication::restoreOverrideCursor();
            const Answer a = asker(m, all);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return a;
        });
    } catch (const db::DbError &e) {
        failure = app::DbErrorText(e);
    } catch (const std::exception &e) {
        failure = QString::fromStdString(e.what());
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    if (!failure.isEmpty()) {
        Message(this, T(32404) + QStringLiteral("\n") + failure, true, T(32402));
        return;
    }
    QString text = T(2181) + QStringLiteral("\n")
        + T(32405).arg(outcome.added).arg(outcome.edited).arg(outcome.skipped);
    if (outcome.pastLimit > 0)
        text += QStringLiteral("\n") + T(32406).arg(outcome.pastLimit);
    Message(this, text, false, T(32402));
}

void OpenImportWindow(QWidget *parent)
{
    frmImport window(parent);
    window.exec();
}

} // namespace dravin::import
