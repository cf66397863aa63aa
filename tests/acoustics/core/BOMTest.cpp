/*
 * Checks a parts list that merges equal lines, counts them down on removal and answers a bad index
 * with an empty line. Adding, removing, appending and removing a whole list all match lines by
 * their texts and change an existing line by one, whatever count the argument carries. Most tests
 * compare the whole list in order after such steps.
 */
#include "acoustics/core/BOM.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvale::acoustics;

namespace {

struct Line
{
    std::string name;
    std::uint32_t count;
};

void expectLines(const BOM& bom, const std::vector<Line>& lines)
{
    // A failed size check leaves only this helper; the calling test goes on.
    ASSERT_EQ(bom.getNumItems(), lines.size());
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(bom.getItemRef(i).getName(), lines[i].name) << "line " << i;
        EXPECT_EQ(bom.getItemRef(i).getCount(), lines[i].count) << "line " << i;
    }
}

} // namespace

TEST(BOMTest, EqualLinesMergeByOneAndTextsCompareByteForByte)
{
    BOM bom;
    bom.addItem(BOMInfo("X", "1", "d"));
    bom.addItem(BOMInfo("X", "1", "d", 5)); // merged: +1, not +5
    bom.addItem(BOMInfo("X", "1", "e"));
    bom.addItem(BOMInfo("x", "1", "d"));    // letter case differs
    bom.addItem(BOMInfo("X ", "1", "d"));   // trailing blank differs
    bom.addItem(BOMInfo("Y", "2", "f", 3)); // new line keeps its count
    expectLines(bom, {{"X", 2}, {"X", 1}, {"x", 1}, {"X ", 1}, {"Y", 3}});
    EXPECT_EQ(bom.getItemRef(1).getDescription(), "e");
    EXPECT_EQ(bom.getItem(4).getSKU(), "2");
    EXPECT_EQ(bom.getItem(4).getCount(), 3u);
}

TEST(BOMTest, RemoveItemCountsDownThenErases)
{
    BOM bom;
    bom.addItem(BOMInfo("A", "1", "a"));
    bom.addItem(BOMInfo("A", "1", "a"));
    bom.addItem(BOMInfo("B", "2", "b"));
    bom.removeItem(BOMInfo("Z", "9", "z"));
    expectLines(bom, {{"A", 2}, {"B", 1}});
    bom.removeItem(BOMInfo("A", "1", "a", 7)); // the given count does not matter
    expectLines(bom, {{"A", 1}, {"B", 1}});
    // The count would fall from 1 to 0, so the line goes and B moves up to index 0.
    bom.removeItem(BOMInfo("A", "1", "a"));
    expectLines(bom, {{"B", 1}});
}

TEST(BOMTest, AppendAndRemoveOtherBOMs)
{
    BOM three;
    three.addItem(BOMInfo("A", "1", "a", 3));
    three.addItem(BOMInfo("B", "2", "b"));

    BOM empty;
    empty.append(three);
    expectLines(empty, {{"A", 3}, {"B", 1}});

    BOM holdsA;
    holdsA.addItem(BOMInfo("A", "1", "a"));
    holdsA.append(three);
    expectLines(holdsA, {{"A", 2}, {"B", 1}}); // an existing line grows by one

    // The counts are compared only after both calls, so this pins their net effect on a list
    // passed to itself.
    holdsA.append(holdsA);
    holdsA.remove(holdsA);
    expectLines(holdsA, {{"A", 2}, {"B", 1}});

    // One comes off per line, not the 3 that A holds in the argument: A goes from 2 to 1, B from 1
    // to nothing.
    holdsA.remove(three);
    expectLines(holdsA, {{"A", 1}});

    BOM copy = three; // plain value
    copy.addItem(BOMInfo("C", "3", "c"));
    EXPECT_EQ(three.getNumItems(), 2u);
}

TEST(BOMTest, OutOfRangeIndexGivesTheEmptyLine)
{
    BOM bom;
    bom.addItem(BOMInfo("A", "1", "a", 4));
    for (std::uint32_t index : {1u, 1000u, 0xffffffffu}) {
        const BOMInfo& ref = bom.getItemRef(index);
        EXPECT_TRUE(ref.getName().empty() && ref.getSKU().empty() && ref.getDescription().empty());
        // The empty line counts 1, not 0, so the count does not reveal a bad index.
        EXPECT_EQ(ref.getCount(), 1u);
        const BOMInfo copy = bom.getItem(index);
        EXPECT_TRUE(copy.getName().empty() && copy.getSKU().empty() && copy.getDescription().empty());
        EXPECT_EQ(copy.getCount(), 1u);
    }
    EXPECT_EQ(&bom.getItemRef(5), &BOM().getItemRef(0)); // one shared empty line
}
