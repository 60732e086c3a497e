// The tenant option sheets (725, 726 and 7261), the card version list (727),
// the translation list of calling numbers (728) and the rate table (729).
#pragma once

#include "sheet/kit/context.h"

namespace dravin::programs {

void LoadTenantOptions725(sheet::kit::RangeContext &ctx);
void SaveTenantOptions725(sheet::kit::RangeContext &ctx);
void LoadOptionLists726(sheet::kit::RangeContext &ctx);   // 726 and 7261
void SaveOptionLists726(sheet::kit::RangeContext &ctx);
void LoadCardVersions727(sheet::kit::RangeContext &ctx);
void LoadTranslations728(sheet::kit::RangeContext &ctx);
void SaveTranslations728(sheet::kit::RangeContext &ctx);
void LoadRates729(sheet::kit::RangeContext &ctx);
void SaveRates729(sheet::kit::RangeContext &ctx);

// The date and version texts of a card version record (positions 2 to 7).
QString CardDateText(const QVariant &year, const QVariant &month, const QVariant &day);
QString CardVersionText(const QVariant &prefix, const QVariant &major, const QVariant &minor);

} // namespace dravin::programs
