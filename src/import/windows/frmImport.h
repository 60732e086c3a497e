// The spreadsheet import window: the workbook, worksheet and rectangle of
// cells to read, the program and tenant, the field mapping, and the run.
#pragma once

#include "import/importengine.h"
#include "platform/spreadsheet/cellblock.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace dravin::import {

// The overwrite question, asked modally: Yes or No, and "All" where the
// answer may stand for the rest of the run.
class frmImportQuestion : public QDialog {
public:
    frmImportQuestion(const QString &message, bool allowAll, QWidget *parent);
    Answer answer() const { return answer_; }
    QPushButton *cmdYes = nullptr;
    QPushButton *cmdNo = nullptr;
    QCheckBox *chkAll = nullptr;
    QLabel *lblMsg = nullptr;

private:
    Answer answer_ = Answer::No;
};

class frmImport : public QDialog {
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    // Chooses the workbook (what the file dialog does) and lists its sheets.
    void chooseFile(const QString &path);
    // The Import button: reads the rectangle into the file grid.
    void readCells();
    // The Create button: checks the mapping and runs the import.
    void create();
    // Chooses the program of the list (the program choice).
    void chooseProgram(int16_t program);

    QString filePath() const { return filePath_; }
    int tenant() const { return tenant_; }

    QLabel *lblFile = nullptr;
    QPushButton *cmdFile = nullptr;
    QComboBox *cboSheet = nullptr;
    QLineEdit *txtCell[2] = {nullptr, nullptr};
    QPushButton *cmdButton[3] = {nullptr, nullptr, nullptr};
    // The cells read, shown from the block that holds them (no item of its
    // own per cell): a read of 32,766 rows of 256 columns holds what its
    // cells hold.
    QTableView *grdFile = nullptr;
    QComboBox *cboMmc = nullptr;
    QGroupBox *fraTenant = nullptr;
    QRadioButton *optTenant[2] = {nullptr, nullptr};
    QTableWidget *grdDatabase = nullptr;

    // Asks the overwrite question; the window's own modal question unless a
    // test puts another in its place.
    AskFunction asker;

private:
    void cmdFile_Click();
    void cboMmc_Click();
    void listSheets();
    void updateButtons();
    int16_t program() const;

    class CellModel;
    CellModel *cellModel_ = nullptr;
    QString filePath_;
    int tenant_ = 0;
    bool running_ = false;
};

// Opens the window modally (the Option menu's File Import).
void OpenImportWindow(QWidget *parent);

} // namespace dravin::import
