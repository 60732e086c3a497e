#include "core/unbuilt.h"

#include "core/language.h"
#include "platform/dialogs/dialogs.h"

#include <QRegularExpression>

namespace dravin::app {

namespace {
constexpr int16_t kTextNotAvailable = 32050;
}

QString NotAvailableText(const QString &command)
{
    QString name = command;
    name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    name = name.trimmed();
    const QString sentence = GetLangText(kTextNotAvailable);
    return name.isEmpty() ? sentence : name + QStringLiteral("\n\n") + sentence;
}

void SayNotAvailable(const QString &command, QWidget *parent)
{
    dialogs::MsgBox(NotAvailableText(command), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, parent);
}

} // namespace dravin::app
