/*
 * Checks that a toolbar position set through the fixture's ui() reaches the listeners of the
 * adapter. Both listeners write their id and the position into one common journal, so the order of
 * the entries gives the order of the calls.
 */
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "support/UiTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvale;

namespace {

class PositionListener : public IToolbarPositionListener
{
public:
    PositionListener(int id, std::vector<std::pair<int, UiTypes::ToolbarPosition>>& journal)
        : m_id(id), m_journal(journal)
    {
    }
    void onToolbarPositionChanged(UiTypes::ToolbarPosition const& position) override
    {
        m_journal.emplace_back(m_id, position);
    }

private:
    int m_id;
    std::vector<std::pair<int, UiTypes::ToolbarPosition>>& m_journal;
};

class ToolbarPositionAdapterTest : public test::UiTestFixture
{
};

} // namespace

TEST_F(ToolbarPositionAdapterTest, PositionChangesReachEveryListenerInOrder)
{
    auto* adapter = ToolbarPositionAdapter::instance();
    ui()->setToolbarPosition(UiTypes::Right); // no listeners: nothing happens
    ui()->setToolbarPosition(UiTypes::Top);

    std::vector<std::pair<int, UiTypes::ToolbarPosition>> journal;
    PositionListener first(1, journal);
    PositionListener second(2, journal);
    adapter->addListener(&second);
    adapter->addListener(&first);
    // Neither the repeated listener nor the null one adds a call: the journal below holds two
    // entries, 2 before 1, in the order of first adding.
    adapter->addListener(&second);
    adapter->addListener(nullptr);
    ui()->setToolbarPosition(UiTypes::Right);
    EXPECT_EQ(adapter->position(), UiTypes::Right);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::ToolbarPosition>>{{2, UiTypes::Right}, {1, UiTypes::Right}}));

    adapter->removeListener(&second);
    journal.clear();
    ui()->setToolbarPosition(UiTypes::Top);
    EXPECT_EQ(journal, (std::vector<std::pair<int, UiTypes::ToolbarPosition>>{{1, UiTypes::Top}}));
    // The adapter comes from instance() and is not owned here, so the local listener is taken out
    // before it goes out of scope.
    adapter->removeListener(&first);
}
