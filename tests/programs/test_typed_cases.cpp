// Texts typed into populated sheets of programs 730-899 that the sheet once
// took and Save then lost or changed (typedcase.h).
#include "typedcase.h"

#include <gtest/gtest.h>

#include <string>

using namespace dravin;
using namespace dravin::test;

namespace {

TEST_P(TypedCases, RefusedAtOnceOrKeptThroughSave) { RunTypedCase(GetParam()); }

TEST_P(EditableCells, OnlyWhereTheSaveWrites) { RunEditableCase(GetParam()); }

// 751 on kind 38 lists the slots of its own table: one in cabinet 255
// (shown 256), one in slot 255.
const char k751Slots255[] = "append 751\nrows\n255|0|\\N|\\N\nend\n";
const char k751Slot255[] = "append 751\nrows\n0|255|\\N|\\N\nend\n";

// 808 on kind 38 lists the cards of its own table: one in cabinet 255
// (shown 256), one in slot 255.
const char k808Cabinet255[] = "append 808\nrows\n255|0|0|1\nend\n";
const char k808Slot255[] = "append 808\nrows\n0|255|1|0\nend\n";

// 821 on kind 38 lists the cards of its own table: one in cabinet 255
// (shown 256), one in slot 255, neither with a setting.
const char k821Cabinet255[] = "append 821\nrows\n255|0|\\N\nend\n";
const char k821Slot255[] = "append 821\nrows\n0|255|\\N\nend\n";

// 841: its record with the list of rows 119-125 filling the 64 bytes of its
// field (one entry, shown in row 119).
const std::string k841FullList = [] {
    QStringList fields(88, QStringLiteral("\\N"));
    fields[72] = QString(64, u'A');
    return (QStringLiteral("append 841\nrows\n") + fields.join(u'|') + QStringLiteral("\nend\n")).toStdString();
}();

// 841: its record with the pair of rows 85 and 86 unset (both blank).
const std::string k841BlankPair = [] {
    QStringList fields(88, QStringLiteral("\\N"));
    fields[44] = fields[45] = QStringLiteral("255");
    return (QStringLiteral("append 841\nrows\n") + fields.join(u'|') + QStringLiteral("\nend\n")).toStdString();
}();

// 759: entry 0 named; row 2 shows no entry.
const char k759OneEntry[] =
    "append 759\nrows\n0|Alpha|-32768|-32768|-32768|-32768|-32768|-32768|1|0|0|0|0|0|0|0|0|0\nend\n";

// 816: row 1 packs Choice 15 (low) with Not Used (high), or Choice 1 with
// Choice 2.
const char k816Choice15[] = "append 816\nrows\n0|15\nend\n";
const char k816Choices12[] = "append 816\nrows\n0|33\nend\n";

// 7511: a station port of a kind its sheet lists, with its two codes.
const char k7511Port[] = "append 724\nrows\n3|59|2024|\\N\nend\nappend 7511\nrows\n3|2|3\nend\n";

// Programs 730-899.
const TypedCase kCases800[] = {
    // A slot in cabinet or slot 255 keeps its codes like any other.
    {"751Cabinet256Column2", 38, 751, 1, 2, "Normal", nullptr, nullptr, nullptr, k751Slots255, true},
    {"751Cabinet256Column3", 38, 751, 1, 3, "Auto", nullptr, nullptr, nullptr, k751Slots255, true},
    {"751Cabinet256Column2OnVersion300", 38, 751, 1, 2, "Special", nullptr, nullptr, nullptr, k751Slots255, true, 300},
    {"751Cabinet256Column3OnVersion300", 38, 751, 1, 3, "On", nullptr, nullptr, nullptr, k751Slots255, true, 300},
    {"751Slot256Column2", 38, 751, 1, 2, "Normal", nullptr, nullptr, nullptr, k751Slot255, true},
    {"808Cabinet256Column3", 38, 808, 1, 3, "Normal", nullptr, nullptr, nullptr, k808Cabinet255, true},
    {"808Slot256Column2", 38, 808, 1, 2, "Off", nullptr, nullptr, nullptr, k808Slot255, true},
    {"821Cabinet256", 38, 821, 1, 2, "On", nullptr, nullptr, nullptr, k821Cabinet255, true},
    {"821Slot256", 38, 821, 1, 2, "On", nullptr, nullptr, nullptr, k821Slot255, true},
    // A row named where no entry was shows at once what its blank cells
    // store (the kinds "None"), as it does after Save and reopen.
    {"759RowWithoutEntryNamed", 38, 759, 2, 1, "Beta", nullptr, nullptr, nullptr, k759OneEntry, true},
    // Choice 15 in both columns would pack to the unset mark and come back
    // as the defaults: the second is refused; beside another choice it is
    // kept.
    {"816Choice15InBothColumns", 38, 816, 1, 3, "Choice 15", "32001", nullptr, nullptr, k816Choice15},
    {"816Choice15BesideAnother", 38, 816, 1, 3, "Choice 15", nullptr, nullptr, nullptr, k816Choices12},
    {"825CodeRowTakesNoOtherText", 38, 825, 1, 2, "xyz", "32001"},
    {"825StationRowTakesKnownStationsOnly", 38, 825, 3, 2, "999", "32002"},
    {"829LineLengthBeyondAByte", 38, 829, 8, 1, "90225", ""},
    {"829QuoteInPageLength", 38, 829, 9, 1, "\"", ""},
    {"829DialKeyInLocalPort", 38, 829, 5, 1, "12*", ""},
    {"831BeyondTheField", 38, 831, -1, 14, "255", ""},
    // Longer than the cell takes: cut (the user is asked) and shown cut.
    {"8311CutToTheCell", 38, 8311, -1, 5, "32768", nullptr, "32"},
    {"832HashInANumber", 38, 832, 1, 3, "#9", "-"},
    {"835NineFlagDigitsCut", 38, 835, 19, 1, "101010101", nullptr, "10101010"},
    {"8361AddressRowTakesAddressesOnly", 38, 8361, 5, 1, "abc", ""},
    {"8362AddressRowTakesAddressesOnly", 38, 8362, 5, 1, "abc", ""},
    // A character of two bytes in a run of one-byte codes is refused with
    // its reason.
    {"8391TwoByteCharacter", 38, 8391, 1, 1, "\u03A91", "31950"},
    // The editor takes no letter where the field keeps a number.
    {"8311LetterInANumber", 38, 8311, -1, 5, "1a", "-"},
    {"829LetterInLineLength", 38, 829, 8, 1, "8x", "-"},
    {"804BeyondAByteOnKind1", 1, 804, 1, 1, "322", ""},
    // A 16-bit setting whose field keeps 255 as its unset mark: 255 would
    // come back as the row's default.
    {"8351WordSettingTheUnsetMark", 38, 8351, 11, 1, "255", "reserved 255"},
    {"8351WordSetting12TheUnsetMark", 38, 8351, 12, 1, "255", "reserved 255"},
    // Leading zeros are not taken for a full field: the number stands
    // without them at once.
    {"8452PortRangeLeadingZeros", 38, 845, 14, 1, "0092", nullptr, "92"},
    {"8411CountBeyondTheLimitOnKind1", 1, 8411, 111, 2, "99999", ""},
    {"829PageLengthLeadingZeros", 38, 829, 9, 1, "00", nullptr, "0"},
    // The minute of 8411's pair shows the number it stores.
    {"8411PairMinuteLeadingZeros", 38, 8411, 63, 2, "007", nullptr, "7", nullptr, nullptr, true},
    // A number typed into one row of 841's pair beside a blank one: the
    // blank one shows the 0 the save stores beside it.
    {"841PairHourBesideABlankMinute", 38, 841, 85, 2, "7", nullptr, nullptr, nullptr, k841BlankPair.c_str(), true, 300},
    {"841PairMinuteBesideABlankHour", 38, 841, 86, 2, "7", nullptr, nullptr, nullptr, k841BlankPair.c_str(), true, 300},
    // An entry of 841's list that no longer fits its field is refused.
    {"841ListEntryBeyondTheField", 38, 841, 120, 2, "XY", "", nullptr, nullptr, k841FullList.c_str(), false, 300},
    // An entry of a fixed list of numbers, written with leading zeros, is
    // that entry.
    {"823NumberItemLeadingZeros", 38, 823, 50, 2, "000", nullptr, "0"},
    {"826EntryLeadingZeros", 1, 826, 1, 2, "02", nullptr, "2"},
    {"829LocalPortLeadingZeros", 38, 829, 5, 1, "00080", nullptr, "80"},
    // An emptied cell shows at once what its blank stores: the row's
    // default (829), the text the unset value shows, whose number an
    // unchanged save stores (8361), code 0 of an entry named (824), an
    // address of zeros (834), the item of the unset code (7511).
    {"829EmptiedPageLengthShowsItsDefault", 38, 829, 9, 1, "", nullptr, "66"},
    {"829EmptiedOutputShowsItsDefault", 38, 829, 1, 1, "", nullptr, "LAN"},
    {"8361EmptiedExpiryShows999", 38, 8361, 10, 1, "", nullptr, "999"},
    {"8361EmptiedRetryShows30", 38, 8361, 15, 1, "", nullptr, "30"},
    {"824EmptiedNumberOfANamedEntryShows0", 38, 824, 1, 4, "", nullptr, "0"},
    {"834EmptiedAddressShowsZeros", 38, 834, 11, 1, "", nullptr, "0.0.0.0"},
    {"7511EmptiedCodeShowsTheUnsetItem", 38, 7511, -1, 2, "", nullptr, "Normal", nullptr, k7511Port},
};
INSTANTIATE_TEST_SUITE_P(Programs730To899, TypedCases, ::testing::ValuesIn(kCases800),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// 303: a record whose ports have no station numbers shows an empty row; an
// unchanged save keeps it (it was never shown, so never cleared).
TEST(TypedCases303, RecordsTheSheetCannotShowSurviveAnUnchangedSave)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n900|59||\\N"));
    AddRows(site.program(), QStringLiteral("303"),
            QStringLiteral("0|1|-32768|-32768|-32768\n900|900|-32768|-32768|-32768\n1|0|-32768|-32768|-32768"));
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("303"));
    OpenProgram(site, 303);
    ASSERT_GE(site.grdForm.rows(), site.grdForm.fixedRows() + 2);
    programs::SheetSelection sel{303, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("303")), before);
}

} // namespace
