// The program-file upload window: the chosen file, the stored-file list
// with its delete marks, and the Open, Upload, Refresh, Delete and Close
// buttons.  Everything it does runs in its FileUploadSession.
#pragma once

#include "fileupload/uploadsession.h"

#include <QDialog>
#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace dravin::fileupload {

class frmFileUpload : public QDialog {
    Q_OBJECT
public:
    frmFileUpload(std::unique_ptr<FileUploadSession> session, QWidget *parent = nullptr);
    ~frmFileUpload() override;

    FileUploadSession &session() { return *session_; }

    QGroupBox *fraInfo;
    QLabel *lblPath;
    QLabel *lblName;
    QLabel *lblVersion;
    QLabel *lblDate;
    std::array<QLabel *, 4> lblFile{};
    QPushButton *cmdOpen;
    QPushButton *cmdUpload;
    QPushButton *cmdClose;
    QGroupBox *fraList;
    QLabel *lblTotal;
    QLabel *lblUsed;
    QPushButton *cmdRefresh;
    QPushButton *cmdDelete;
    QTableWidget *grdList;
    QMenu *mnuSelect;

    // The stored-file list into the grid (first activation, Refresh).
    void DispFileListIntoGrid();
    // Opens `path` as if chosen in the file dialog.
    void openPath(const QString &path);

    void cmdOpen_Click();
    void cmdUpload_Click();
    void cmdRefresh_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void mnuSelect1_Click(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFile();
    void readMarks();

    friend void OpenFileUploadWindow(bool listMode, QWidget *parent);

    std::unique_ptr<FileUploadSession> session_;
    bool firstActivation_ = true;
    bool showAgain_ = false;   // an upload stopped before the transfer
};

// The Option menu's "File Upload" (listMode) and "File Upload_Offline"
// entries: fetches the list where asked and shows the window modal.
void OpenFileUploadWindow(bool listMode, QWidget *parent);

} // namespace dravin::fileupload
