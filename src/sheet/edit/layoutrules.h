// The three edit tables of the layout database share one shape: per program
// any number of rows, each with an orientation (0: a digit string indexed by
// grid column, else by grid row), the digit string, one parameter per
// position and the applicability masks.  KeyPressEdit gives editability, key
// class and byte limit; BeforeEdit the pick list kind and its parameter;
// AfterEdit the check after an edit and its parameter.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace dravin::sheet::edit {

// Positions the layout tables describe (the position is held in a byte).
inline constexpr int kMaxRulePosition = 255;

struct LayoutRule {
    bool found = false;   // a row was chosen
    int position = 0;     // k: grid column + 1 (orientation 0) or grid row + 1
    int digit = 0;        // numeric value of character k of the digit string
    QVariant parameter;   // field k + 2 of the row; Null when it has none
    QString parameterText() const { return parameter.isNull() ? QString() : parameter.toString(); }
};

enum class RuleSearch {
    // The first row of the program that applies to the site, whatever its
    // digit for the cell (editability).
    FirstApplicable,
    // The first applicable row whose digit for the cell is above 0 (key
    // filter, pick lists, checks after an edit).
    FirstWithDigit,
};

// The digit of position k in a digit string: 0 for a character that is not
// a digit and for a position beyond the end.
int DigitAt(const QString &digits, int position);

// Finds the row of `table` for program `mmc` and the cell (row, col) in the
// layout database.  A cell whose position lies beyond kMaxRulePosition has
// digit 0 in every row.  Nothing found (or no layout database, or no such
// table): found is false.
LayoutRule FindLayoutRule(const QString &table, int16_t mmc, int row, int col, RuleSearch search);

} // namespace dravin::sheet::edit
