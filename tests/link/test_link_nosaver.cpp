// On line, the Save of a program whose saver is not written sends nothing to
// the exchange: refused with its message, the work database unchanged.
#include "linkfixture.h"

#include "sheetwindow/sheetdoc.h"

#include <QCryptographicHash>

using namespace dravin;
using namespace dravin::test;

namespace {

class NoSaverOnLine : public LinkFixture {};

TEST_F(NoSaverOnLine, SaveSendsNothingAndStoresNothing)
{
    goOnLine();
    ASSERT_TRUE(onLine()) << lastMessage().toStdString();
    dialogs->messages.clear();

    sheet::SheetDoc doc;
    doc.dialogParent = nullptr;
    doc.closeWindow = [] {};
    doc.txtMmc = QStringLiteral("855");
    doc.grdForm.setRows(3);
    doc.grdForm.setCols(3);
    doc.grdForm.setFixedRows(1);
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("5"));
    doc.setModified(true);

    const QString path = st->ProgramDb->path();
    auto hash = [&path] { return QCryptographicHash::hash(FileBytes(path), QCryptographicHash::Sha256); };
    const QByteArray before = hash();
    const int sentBefore = requests().size();

    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(lastMessage(), text(32100));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(requests().size(), sentBefore);
    EXPECT_EQ(hash(), before);
    EXPECT_TRUE(st->OnLine);
}

} // namespace
