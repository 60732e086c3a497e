#include "platform/preview/pagesettings.h"

#include "platform/settings/settings.h"

#include <QStringList>

namespace dravin::preview {

namespace {
const QString kPaper = QStringLiteral("PAPER");
const QString kOrientation = QStringLiteral("ORIENTATION");
const QString kMargins = QStringLiteral("MARGINS");
constexpr double kMaxMargin = 200.0;   // points; larger values are not kept
} // namespace

PageSetup LoadPageSetup()
{
    PageSetup s = PageSetup::standard();
    const QString section = QString::fromLatin1(kPageSection);
    if (const auto paper = settings::get(section, kPaper)) {
        bool ok = false;
        const int id = paper->trimmed().toInt(&ok);
        if (ok && id >= 0 && id <= QPageSize::LastPageSize && id != QPageSize::Custom)
            s.pageSize = QPageSize(static_cast<QPageSize::PageSizeId>(id));
    }
    if (const auto orientation = settings::get(section, kOrientation)) {
        if (orientation->trimmed() == QLatin1String("1"))
            s.orientation = QPageLayout::Landscape;
        else if (orientation->trimmed() == QLatin1String("0"))
            s.orientation = QPageLayout::Portrait;
    }
    if (const auto margins = settings::get(section, kMargins)) {
        const QStringList parts = margins->split(u',');
        if (parts.size() == 4) {
            double v[4];
            bool all = true;
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                v[i] = parts[i].trimmed().toDouble(&ok);
                all = all && ok && v[i] >= 0 && v[i] <= kMaxMargin;
            }
            if (all)
                s.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        }
    }
    return s;
}

void SavePageSetup(const PageSetup &setup)
{
    const QString section = QString::fromLatin1(kPageSection);
    // A paper of the user's own measures has no id to keep; the standard
    // paper then comes back at the next start.
    if (setup.pageSize.id() != QPageSize::Custom)
        settings::set(section, kPaper, QString::number(static_cast<int>(setup.pageSize.id())));
    settings::set(section, kOrientation, setup.orientation == QPageLayout::Landscape ? QStringLiteral("1") : QStringLiteral("0"));
    const QMarginsF &m = setup.margins;
    settings::set(section, kMargins,
                  QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()));
}

} // namespace dravin::preview
