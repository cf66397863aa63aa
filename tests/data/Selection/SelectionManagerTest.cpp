/*
 * Checks the table of known ids and their selected flags: ids enter it unselected, single or bulk
 * calls change the flags, and the queries report the result in ascending order.
 */
#include "src/data/Selection/SelectionManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace orvale;
using Ids = std::vector<std::uint64_t>;

TEST(SelectionManagerTest, SelectedIdsComeInAscendingUnsignedOrder)
{
    SelectionManager selection;
    // Read as a signed number this is -16 and would sort first instead of last.
    const std::uint64_t big = 0xFFFFFFFFFFFFFFF0ull; // above the signed range
    for (std::uint64_t id : Ids{30, big, 10, 20})
        selection.addEntity(id);
    EXPECT_TRUE(selection.getSetSelected().empty());
    selection.selectAll();
    EXPECT_EQ(selection.getSetSelected(), (Ids{10, 20, 30, big}));
    EXPECT_EQ(selection.countSelected(), 4);
    selection.selectNone();
    EXPECT_EQ(selection.countSelected(), 0);
}

TEST(SelectionManagerTest, AddingDeselectsAndUnknownIdsAreIgnored)
{
    SelectionManager selection;
    selection.addEntity(7);
    selection.selectEntity(7, true);
    // Adding a known id again clears its flag and does not create a second entry.
    selection.addEntity(7);
    bool exists = false;
    // Both variables start opposite to the expected answer, so a query that left them untouched
    // would fail.
    bool selected = true;
    selection.getEntityState(7, exists, selected);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(selected);

    selection.selectEntity(99, true); // never added
    EXPECT_EQ(selection.countSelected(), 0);
    selection.getEntityState(99, exists, selected);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(selected);

    selection.selectEntity(7, true);
    selection.removeEntity(7);
    // Removing an id that was never added does nothing.
    selection.removeEntity(12345);
    selection.getEntityState(7, exists, selected);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(selected);
    EXPECT_EQ(selection.countSelected(), 0);
}

TEST(SelectionManagerTest, InvertFlipsEveryFlag)
{
    SelectionManager empty;
    empty.invertSelection();
    EXPECT_TRUE(empty.getSetSelected().empty());

    SelectionManager selection;
    for (std::uint64_t id : {1ull, 2ull, 3ull})
        selection.addEntity(id);
    selection.selectEntity(2, true);
    // With only 2 selected, the flip selects 1 and 3; a second flip brings the first state back.
    selection.invertSelection();
    EXPECT_EQ(selection.getSetSelected(), (Ids{1, 3}));
    selection.invertSelection();
    EXPECT_EQ(selection.getSetSelected(), (Ids{2}));
}
