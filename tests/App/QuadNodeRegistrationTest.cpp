/*
 * Checks that adding a surface node to the venue tree, or removing it, reaches the application's
 * current engine. The fixture puts a recording engine in the application before each test and
 * restores the former one afterwards, so the tests read a list of calls and compute no acoustics.
 */
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/Venue.h"

#include "RecordingEngine.h"

#include <gtest/gtest.h>

using namespace orvale;
using orvale::app_test::Calls;

using QuadNodeRegistrationTest = orvale::app_test::EngineSwapTest;

namespace {

std::shared_ptr<QuadNode> MakeQuad(const std::string& name)
{
    return std::make_shared<QuadNode>(name, math::Vec3(0, 0, 0), math::Vec3(1, 0, 0), math::Vec3(1, 1, 0),
                                      math::Vec3(0, 1, 0), QColor(), 1.0, 0.0);
}

} // namespace

TEST_F(QuadNodeRegistrationTest, SurfacesAreKnownToTheEngineWhileInTheTree)
{
    Venue venue;
    const auto floor = MakeQuad("Floor");
    const auto wall = MakeQuad("Wall");
    venue.root()->AddChild(floor);
    venue.root()->AddChild(wall);
    // Index 0 is the floor, added first, so the third recorded surface is the floor again.
    venue.root()->RemoveChildAt(0);
    EXPECT_EQ(recorder->calls, (Calls{{"AddSurface", nullptr}, {"AddSurface", nullptr}, {"RemoveSurface", nullptr}}));
    // The engine was handed the nodes themselves (held weakly there).
    ASSERT_EQ(recorder->surfaces.size(), 3u);
    EXPECT_EQ(recorder->surfaces[0].get(), static_cast<acoustics::ISurface*>(floor.get()));
    EXPECT_EQ(recorder->surfaces[1].get(), static_cast<acoustics::ISurface*>(wall.get()));
    EXPECT_EQ(recorder->surfaces[2].get(), static_cast<acoustics::ISurface*>(floor.get()));
}

TEST_F(QuadNodeRegistrationTest, WithoutAnEngineTheTreeStillWorks)
{
    // Only the application's pointer is dropped. The fixture still holds the recorder, whose empty
    // call list shows that nothing reached it.
    app->engine.reset();
    Venue venue;
    const auto floor = MakeQuad("Floor");
    venue.root()->AddChild(floor);
    EXPECT_EQ(venue.root()->children().size(), 1u);
    venue.root()->RemoveChildAt(0);
    EXPECT_TRUE(venue.root()->children().empty());
    EXPECT_TRUE(recorder->calls.empty());
}
