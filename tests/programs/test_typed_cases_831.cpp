// Texts typed into populated sheets of programs 831-999 that the sheet once
// took and Save then lost or showed otherwise: each is now refused at once
// with the message of its kind, leaving the sheet as it was, or kept (as
// typed, or as the cell shows it at once) through Save and reopen.
#include "typedcase.h"

#include "dump/populated.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// The number sets of 845's WLAN page (8452, field 82) and of 8455 (field
// 46): numbers 1-7, of which rows 20-25 and 9-14 show 1-6.
const std::string k845Numbers1To7 = [] {
    QStringList fields(84, QStringLiteral("0"));
    fields[82] = QStringLiteral("127");
    return (QStringLiteral("append 845\nrows\n") + fields.join(u'|') + QStringLiteral("\nend\n")).toStdString();
}();
const std::string k8455Numbers1To7 = [] {
    QStringList fields(48, QStringLiteral("\\N"));
    fields[0] = fields[1] = fields[47] = QStringLiteral("0");
    fields[46] = QStringLiteral("127");
    return (QStringLiteral("append 8455\nrows\n") + fields.join(u'|') + QStringLiteral("\nend\n")).toStdString();
}();

const TypedCase kCases831[] = {
    // 867's values are bytes: a number written with leading zeros shows at
    // once as it is stored.
    {"867ValueShownWithoutItsZeros", 1, 867, 1, 1, "000", nullptr, "0"},
    {"867ValueAboveAByte", 1, 867, 1, 2, "300", "range 0 254"},
    // So are the three values of an 863 entry.
    {"863ValueShownWithoutItsZeros", 5, 863, 4, 7, "000", nullptr, "0"},
    {"863ValueOfAnEntryShownWithoutItsZeros", 30, 863, 15, 8, "005", nullptr, "5"},
    {"863ValueAboveAByte", 5, 863, 2, 9, "300", "range 0 254"},
    // 837 row 6 keeps no blank: its loader drops them.
    {"837InnerBlankOnKind1", 1, 837, 6, 1, "12 34", "32000"},
    // Row 6 keeps 18 digits: a longer number is cut when typed (the user is
    // asked) and shows its cut at once, as it reads back.
    {"837LongDigitsCutAtOnce", 38, 837, 6, 1, "123456789012345678901234567", nullptr, "123456789012345678"},
    // 845 on kind 38 shows 8452: the security rows are item lists, the ports
    // numbers.
    {"8452SecurityRowTakesItsTextsOnly", 38, 845, 5, 1, "zz", "32001"},
    // The port is a number: the editor takes no letter.
    {"8452PortRangeStartTakesNoHex", 38, 845, 14, 1, "FF", "-"},
    // A number a set lists already is refused, with a leading zero too.
    {"8452SetNumberWithAZeroListedTwice", 38, 845, 25, 1, "03", "", nullptr, nullptr, k845Numbers1To7.c_str()},
    {"8455SetNumberWithAZeroListedTwice", 38, 8455, 14, 2, "03", "", nullptr, nullptr, k8455Numbers1To7.c_str()},
    // 845 on kind 1 shows 8450.
    {"8450SecurityRowTakesItsTextsOnly", 1, 845, 9, 1, "zz", "32001"},
    // 999: a slot takes the name of a card (rows 9-12 offer no list).
    {"999CardCellTakesCardNamesOnly", 38, 999, 10, 1, "zz", "32001"},
    // Letters are no address, dotted or as twelve digits.
    {"8311LettersAreNoAddress", 38, 8311, 1, 2, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "address"},
    {"8452LettersAreNoTwelveDigitAddress", 38, 845, 3, 1, "AAAAAAAAAAAA", "address"},
    // 8341: 65535 is a value of its own (the same as an emptied cell).
    {"8341TopOfTheRangeReopens", 38, 8341, 15, 1, "65535"},
};
INSTANTIATE_TEST_SUITE_P(Programs831To999, TypedCases, ::testing::ValuesIn(kCases831),
                         [](const auto &info) { return std::string(info.param.name); });

const EditableCase kEditable831[] = {
    // 837: rows 43 and 44 are read and written from version 307 on (rows
    // 34-42 from 305): on an older site row 44 shows its default text but
    // takes no edit, which its save would not store.
    {"837FallbackBeforeVersion307", 38, 837, 44, 1, false, nullptr, nullptr, 300},
    {"837FallbackOnVersion306", 38, 837, 44, 1, false, nullptr, nullptr, 306},
    {"837FallbackFromVersion307", 38, 837, 44, 1, true},
    {"837ServerNameOnVersion305", 38, 837, 34, 1, true, nullptr, nullptr, 305},
    // 854: the minute of an hour the save cannot read (out of range) takes
    // no edit: the save would skip the time.
    {"854MinuteOfAnHourOutOfRange", 38, 854, 1, 2, false, "append 854\nrows\n30|15\nend\n"},
    {"854MinuteOfAnHour", 38, 854, 1, 2, true, "append 854\nrows\n3|15\nend\n"},
    // 999 on kind 38: a slot its port plan has no ports for (rows 11 and
    // 12) takes no card, which the card map would not keep; the plan's
    // last slot does.
    {"999SlotWithoutPortsOnKind38", 38, 999, 11, 1, false},
    {"999LastSlotOfThePortPlanOnKind38", 38, 999, 10, 1, true},
};
INSTANTIATE_TEST_SUITE_P(Programs831To999, EditableCells, ::testing::ValuesIn(kEditable831),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
