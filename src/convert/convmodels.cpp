// The model conversions that this build does not carry yet: each reports
// that it was not done, so that a run to such a model never ends as a
// success and leaves no target behind.
#include "convert/convrun.h"

namespace dravin::convert {

namespace {
void notBuilt(ConvRun &run, const char *name)
{
    throw db::DbError(0, QStringLiteral("The conversion %1 is not available.").arg(QLatin1String(name)));
    (void)run;
}
} // namespace

void ConvertKind1To5(ConvRun &run) { notBuilt(run, "Zentra500 M to Zentra500 L"); }
void ConvertKind1To30(ConvRun &run) { notBuilt(run, "Zentra500 M to Zentra500 MP"); }
void ConvertKind1To34(ConvRun &run) { notBuilt(run, "Zentra500 M to Zentra500 LP"); }
void ConvertKind5To34(ConvRun &run) { notBuilt(run, "Zentra500 L to Zentra500 LP"); }
void ConvertKind30To34(ConvRun &run) { notBuilt(run, "Zentra500 MP to Zentra500 LP"); }

} // namespace dravin::convert
