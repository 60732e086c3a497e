// The line builder shared by printers, dumps and reports: padding, entries a
// line, indents, the rest of a block and the group header line.
#include "core/linebuilder.h"

#include <gtest/gtest.h>

using namespace dravin;

namespace {

TEST(LineBuilderPadding, FieldsPadToWidthAndKeepLongTextsWhole)
{
    struct Case { QString text; int width; QString left; QString right; };
    const Case cases[] = {
        {"ab", 5, "ab   ", "   ab"},
        {"", 3, "   ", "   "},
        {"abcd", 4, "abcd", "abcd"},
        {"abcdef", 4, "abcdef", "abcdef"},   // longer than its field: written whole
        {"x", 0, "x", "x"},
        {"x", -2, "x", "x"},
        {QString::fromUtf8("\u00e9t\u00e9"), 5, QString::fromUtf8("\u00e9t\u00e9  "), QString::fromUtf8("  \u00e9t\u00e9")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(padLeft(c.text, c.width), c.left) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(padRight(c.text, c.width), c.right) << c.text.toStdString() << " " << c.width;
    }
    EXPECT_EQ(bracketed("12", 4), "(  12)");
    EXPECT_EQ(bracketed("12345", 4), "(12345)");
    EXPECT_EQ(groupHeaderText("Group ", "  3  "), "( Group  : 3 )");
}

// n entries in, k a line: full lines, one shorter last line, never an empty one.
TEST(LineBuilderEntries, KEntriesALineAndTheRestWritten)
{
    struct Case { int entries; int perLine; QStringList expected; };
    const Case cases[] = {
        {0, 3, {}},
        {3, 3, {"abc"}},
        {6, 3, {"abc", "def"}},
        {7, 3, {"abc", "def", "g"}},
        {5, 4, {"abcd", "e"}},
        {2, 1, {"a", "b"}},
    };
    for (const Case &c : cases) {
        QStringList lines;
        LineBuilder b(&lines);
        b.begin(c.perLine);
        for (int i = 0; i < c.entries; ++i)
            b.addEntry(QString(QChar('a' + i)));
        b.writeRest();
        EXPECT_EQ(lines, c.expected) << c.entries << " entries, " << c.perLine << " a line";
    }
}

TEST(LineBuilderEntries, IndentIsNotWrittenAloneAndStartsFurtherLines)
{
    QStringList lines;
    LineBuilder b(&lines);
    b.begin(2, "    ", "(T) ");
    for (const char *e : {"a", "b", "c", "d"})
        b.addEntry(e);
    EXPECT_FALSE(b.writeRest());      // only the indent is left
    EXPECT_EQ(lines, (QStringList{"(T) ab", "    cd"}));

    lines.clear();
    b.begin(2, "    ", "(T) ");
    b.addEntry("a");
    EXPECT_TRUE(b.writeRest());       // a started first line is written
    EXPECT_EQ(lines, QStringList{"(T) a"});

    lines.clear();
    b.begin(2, "    ", "(T) ");
    EXPECT_FALSE(b.writeRest());      // a block start without entries is not
    EXPECT_TRUE(lines.isEmpty());
}

TEST(LineBuilderEntries, SeparatorStandsBetweenEntriesOfOneLineOnly)
{
    QStringList lines;
    LineBuilder b(&lines);
    b.begin(2);
    b.setSeparator("  ");
    for (const char *e : {"a", "b", "c"})
        b.addEntry(e);
    b.writeRest();
    EXPECT_EQ(lines, (QStringList{"a  b", "c  "}));
}

TEST(LineBuilderEntries, BeginStartsAfreshWhateverTheLastBlockLeft)
{
    QStringList lines;
    LineBuilder b(&lines);
    b.begin(3);
    b.addEntry("x");
    b.addEntry("y");
    b.begin(2);
    EXPECT_EQ(b.entryCount(), 1);
    EXPECT_TRUE(b.line().isEmpty());
    b.addEntry("a");
    b.addEntry("b");
    EXPECT_EQ(lines, QStringList{"ab"});
}

TEST(LineBuilderLines, GroupHeaderDirectLinesAndDumpRest)
{
    QStringList lines;
    LineBuilder b(&lines);
    b.begin(4);
    b.append("junk");
    b.writeGroupHeader("Group", "G1 ");
    EXPECT_TRUE(b.line().isEmpty());
    b.writeLine("direct");
    b.append("   ");
    EXPECT_FALSE(b.writeRestIfNotBlank());
    b.writePending();                 // written even when empty
    b.setLine("x");
    EXPECT_FALSE(b.writeRest());      // not longer than what it was set to
    EXPECT_EQ(lines, (QStringList{"( Group : G1 )", "direct", ""}));
    EXPECT_EQ(b.linesWritten(), 3);
}

} // namespace
