// The bulk Upload and Download entries of the Link menu, while the windows
// that work on a chosen file are not installed: they end at once, on line
// on the work database, and the user's site file stays byte for byte as it
// was, also after a sheet's tables are fetched from the exchange.
#include "linkfixture.h"

#include "files/passcodeform.h"

using namespace dravin;
using namespace dravin::test;

namespace {

constexpr int16_t kStationSettings = 54;   // table 300

class TransferEntries : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        goOnLine();
        ASSERT_TRUE(onLine()) << lastMessage().toStdString();
        site = tmp.filePath(QStringLiteral("site.qzd"));
        const QString work = st->ProgramDb->path();
        ASSERT_TRUE(link::onLineServices().createDbFromTemplate(site));
        st->ProgramDb = db::Database::open(work);
        before = FileBytes(site);
        ASSERT_FALSE(before.isEmpty());
        dialogs->messages.clear();
        link::onLineServices().showCompareWindow = nullptr;
        link::onLineServices().showSelectItemWindow = nullptr;
    }

    // What opening a sheet on line does to the current database: the
    // program's tables come from the exchange.
    void openSheet() { EXPECT_TRUE(link::RequestMmcData(kStationSettings, 255, QString())); }

    void expectEndedCleanly()
    {
        EXPECT_EQ(st->TransferMode, 0);
        EXPECT_TRUE(st->OnLine);
        EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(link::WorkDbPath()));
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.last().text, text(2044));
        openSheet();
        EXPECT_EQ(FileBytes(site), before);
    }

    QString site;
    QByteArray before;
};

TEST_F(TransferEntries, TheLinkMenuEntriesEndBeforeAFileIsChosen)
{
    for (int entry : {3, 2}) {      // Upload, Download
        SCOPED_TRACE(entry);
        dialogs->messages.clear();
        dialogs->files.push_back(site);   // were a file asked for, this one
        app::mainHooks().LinkCommand(entry);
        expectEndedCleanly();
        EXPECT_EQ(dialogs->fileRequests.size(), 0);
    }
}

TEST_F(TransferEntries, AnAcceptedPassCodeWithoutItsWindowLeavesTheFileAlone)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        dialogs->messages.clear();
        st->TransferMode = static_cast<int16_t>(mode);
        st->DbFilePath = site;
        files::PassCodeForm form;
        ASSERT_EQ(form.situation(), files::PassCodeForm::Situation::Transfer);
        form.FileCountry = static_cast<uint8_t>(st->CountryCode);
        form.FileSystemKind = static_cast<uint8_t>(st->SystemKind);
        form.FileVersion = 300;    // would be brought up to date, in place
        link::TransferPassCodeAccepted(form);
        expectEndedCleanly();
    }
}

} // namespace
