// The main window: a multiple-document frame for the program sheets.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace dravin::app {

class mdiDravin : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiDravin(QWidget *parent = nullptr);
    ~mdiDravin() override;

    QMdiArea *mdiArea() const { return mdiArea_; }

private:
    QMdiArea *mdiArea_;
};

} // namespace dravin::app
