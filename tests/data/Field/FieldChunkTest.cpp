/*
 * Follows calculated results through a field chunk, and the release of what a message carries.
 * SetData keeps newer results as pending, PromoteData brings them into use, and GetSpl and
 * GetMinMax read only those in use. Age goes by the time stamped on the results, so the tests
 * first build a timeline against the real clock. A FieldMessage calls its release function on
 * destruction and lets no exception out.
 */
#include "FieldTestSupport.h"

#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace orvale;
using field::FieldChunk;
using field::FieldMessage;
using field_test::MakeResults;
using field_test::TimeOf;
using field_test::WaitPast;

namespace {

// Three results stamped at strictly increasing times, a fourth stamped like the
// second, and one without a result set.
struct Results
{
    std::shared_ptr<acoustics::FieldPointsData> older, middle, newer, sameAsMiddle, noSet;
};

Results MakeTimeline()
{
    Results r;
    r.noSet = MakeResults(false);
    r.older = MakeResults();
    // Without the wait, the next results could be stamped in the same millisecond and would then
    // count as equally old, not newer.
    WaitPast(TimeOf(r.older));
    // Stamped in one millisecond: retried until the clock did not tick in between.
    for (int i = 0; i < 100; ++i) {
        r.middle = MakeResults();
        r.sameAsMiddle = MakeResults();
        // If none of the 100 attempts hits one millisecond, the last pair is kept with different
        // times; the test that needs equal times asserts them.
        if (TimeOf(r.middle) == TimeOf(r.sameAsMiddle))
            break;
    }
    WaitPast(TimeOf(r.middle));
    r.newer = MakeResults();
    return r;
}

} // namespace

TEST(FieldChunkTest, ConstructionGivesAFreshIdAndAnEmptyGrid)
{
    FieldChunk plan(FieldChunk::Plan);
    FieldChunk side(FieldChunk::Side);
    EXPECT_NE(plan.id, side.id);
    // Pins the numbers behind Plan and Side, so that renumbering them is noticed here.
    EXPECT_EQ(plan.destination, 2);
    EXPECT_EQ(side.destination, 1);
    EXPECT_EQ(plan.clusterId, -1);
    EXPECT_TRUE(plan.points.isEmpty());
    EXPECT_EQ(plan.columns, 0);
    EXPECT_EQ(plan.rows, 0);
    EXPECT_FALSE(plan.results);
    EXPECT_FALSE(plan.pendingResults);
    EXPECT_EQ(plan.transform, math::Mat4::Identity());
}

TEST(FieldChunkTest, OnlyNewerResultsWithAResultSetBecomePending)
{
    const Results r = MakeTimeline();
    // The cases below rest on this order, so a timeline that missed it stops the test here instead
    // of failing in single cases.
    ASSERT_EQ(TimeOf(r.middle), TimeOf(r.sameAsMiddle));
    ASSERT_LT(TimeOf(r.older), TimeOf(r.middle));
    ASSERT_LT(TimeOf(r.middle), TimeOf(r.newer));

    using Data = std::shared_ptr<acoustics::FieldPointsData>;
    struct Case
    {
        const char* name;
        Data inUse;
        Data pending;
        Data incoming;
        Data expectedPending;
    };
    // Incoming results need a result set and must be strictly newer than the pending ones or, with
    // nothing pending, than those in use. At an equal time the results already there stay. Results
    // in use without a set hold nothing back.
    const std::vector<Case> cases{
        {"first results", nullptr, nullptr, r.middle, r.middle},
        {"empty pointer", nullptr, nullptr, nullptr, nullptr},
        {"no result set, nothing pending", nullptr, nullptr, r.noSet, nullptr},
        {"no result set, over pending", nullptr, r.middle, r.noSet, r.middle},
        {"newer than pending", nullptr, r.middle, r.newer, r.newer},
        {"same time as pending", nullptr, r.middle, r.sameAsMiddle, r.middle},
        {"older than pending", nullptr, r.middle, r.older, r.middle},
        {"older than in use", r.middle, nullptr, r.older, nullptr},
        {"same time as in use", r.middle, nullptr, r.sameAsMiddle, nullptr},
        {"newer than in use", r.middle, nullptr, r.newer, r.newer},
        {"in use without a result set", r.noSet, nullptr, r.older, r.older},
        // Pending results are compared first, even when those in use are newer.
        {"newer than pending, older than in use", r.newer, r.older, r.middle, r.middle},
    };
    for (const auto& c : cases) {
        FieldChunk chunk(FieldChunk::Plan);
        chunk.results = c.inUse;
        chunk.pendingResults = c.pending;
        chunk.SetData(c.incoming);
        // Shared pointers compare by address, so middle and sameAsMiddle are told apart although
        // their times are equal.
        EXPECT_EQ(chunk.pendingResults, c.expectedPending) << c.name;
        // SetData must leave the results in use alone; switching them is left to PromoteData.
        EXPECT_EQ(chunk.results, c.inUse) << c.name;
    }
}

TEST(FieldChunkTest, ResetKeepsPendingResultsAndTheGridCounts)
{
    FieldChunk chunk(FieldChunk::Plan);
    chunk.points.addPoint(1, 2, 3);
    // The values need not form a valid grid, and this triangle names points that do not exist;
    // they only have to differ from what Reset leaves.
    chunk.triangles.push_back({0, 1, 2});
    chunk.pointColumns = {0};
    chunk.pointRows = {0};
    chunk.columns = 4;
    chunk.rows = 5;
    chunk.transform = math::Mat4::Translation(1, 2, 3);
    // The results in use hold 60 and the pending ones 70 under the same key 7, so the level read
    // at the end shows which of them was asked.
    chunk.results = MakeResults(true, {{7, 60.0}});
    const auto pending = MakeResults(true, {{7, 70.0}});
    chunk.pendingResults = pending;

    chunk.Reset();
    EXPECT_TRUE(chunk.points.isEmpty());
    EXPECT_TRUE(chunk.triangles.empty());
    EXPECT_TRUE(chunk.pointColumns.empty());
    EXPECT_TRUE(chunk.pointRows.empty());
    EXPECT_EQ(chunk.transform, math::Mat4::Identity());
    EXPECT_FALSE(chunk.results);
    EXPECT_EQ(chunk.columns, 4);
    EXPECT_EQ(chunk.rows, 5);

    // Without results in use, levels and range are left as they were.
    acoustics::DataSet::LevelList levels{{1, 1.0}};
    // Neither number is a bound that the results give, so any write to them would show.
    double low = 11.0, high = 12.0;
    chunk.GetSpl(levels, acoustics::Bandwidth::Octave, 1000.0);
    chunk.GetMinMax(low, high);
    EXPECT_EQ(levels, (acoustics::DataSet::LevelList{{1, 1.0}}));
    EXPECT_EQ(low, 11.0);
    EXPECT_EQ(high, 12.0);

    // The pending results survived and come into use.
    chunk.PromoteData();
    EXPECT_EQ(chunk.results, pending);
    EXPECT_FALSE(chunk.pendingResults);
    levels.clear();
    chunk.GetSpl(levels, acoustics::Bandwidth::Octave, 1000.0);
    chunk.GetMinMax(low, high);
    EXPECT_EQ(levels, (acoustics::DataSet::LevelList{{7, 70.0}}));
    // The range is not simply the lowest and highest level, which would both be 70 here.
    EXPECT_EQ(low, -3.0);
    EXPECT_EQ(high, 97.0);

    // Nothing pending: the results in use stay.
    chunk.PromoteData();
    EXPECT_EQ(chunk.results, pending);
}

TEST(FieldMessageTest, DestructionReleasesWithTheMessageAndSwallowsFailures)
{
    std::vector<int> released;
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Plan);
    {
        // The release function runs while the message is still whole, so it can read the type and
        // the owned chunks.
        FieldMessage message(3, FieldMessage::ChunkList{chunk}, [&](FieldMessage* m) {
            released.push_back(m->type);
            EXPECT_EQ(m->owned.size(), 1u);
        });
        // The type of the list picks the member it goes to: a ChunkList fills owned and leaves
        // notices empty.
        EXPECT_TRUE(message.notices.empty());
    }
    // A single entry means that the release ran exactly once, at the end of the block.
    EXPECT_EQ(released, std::vector<int>{3});

    // A message without a release function must skip the call, as calling an empty std::function
    // throws.
    EXPECT_NO_THROW({ FieldMessage quiet(9, FieldMessage::ChunkList{}, nullptr); });
    EXPECT_NO_THROW({
        FieldMessage throwing(4, FieldMessage::NoticeList{chunk},
                              [](FieldMessage*) { throw std::runtime_error("release failed"); });
    });
    // Throws an int, so a handler for std::exception alone would not be enough to hold it back.
    EXPECT_NO_THROW({ FieldMessage throwing(5, FieldMessage::NoticeList{}, [](FieldMessage*) { throw 42; }); });
    // The chunk went along with the messages only.
    EXPECT_EQ(chunk.use_count(), 1);
}
