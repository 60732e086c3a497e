// A progress window of a bulk transfer that shows nothing and is never
// cancelled, for runs driven without a display.
#pragma once

#include "core/progress.h"
#include "link/bulktransfer.h"

namespace dravin::test {

class NullTransferView : public link::TransferView, public app::ProgressBarView {
public:
    void setLines(const QStringList &) override {}
    void showRun() override {}
    void setCurrent(int, int) override {}
    app::ProgressBarView *messageBar() override { return this; }
    bool cancelRequested() const override { return false; }
    void closeWindow() override {}
    void offerClose() override {}
    int progressMaximum() const override { return 100; }
    void setProgressValue(int) override {}
};

} // namespace dravin::test
