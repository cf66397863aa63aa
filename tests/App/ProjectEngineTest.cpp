#include "RecordingEngine.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"

#include <gtest/gtest.h>

using namespace orvale;
using orvale::nodes_test::NewArray;
using orvale::project_test::ReadXml;
using orvale::project_test::WriteXml;

namespace {

// The project document with a recording engine in the application's engine's place.
class ProjectEngineTest : public app_test::EngineSwapped<project_test::ProjectFixture>
{
};

std::shared_ptr<QuadNode> Floor()
{
    return std::make_shared<QuadNode>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0), math::Vec3(1, 1, 0),
                                      math::Vec3(0, 1, 0), QColor(1, 2, 3, 255), 1.2, 0.0);
}

} // namespace

TEST_F(ProjectEngineTest, NothingOfAFailedLoadStaysWithTheEngine)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto floor = Floor();
    root()->AddChild(floor);
    root()->AddChild(NewArray("Left", 2));
    // An array nested below a surface, where no editor puts one: the surface does not
    // pass its removal on, yet the array must leave the engine as well.
    floor->AddChild(NewArray("Hidden", 1));
    root()->AddChild(NewArray("Right", 3));
    const QString good = path("good.at");
    ASSERT_TRUE(document()->Save(good));

    project_test::EmptyVenue();
    recorder->clusters.clear();
    ASSERT_TRUE(document()->Load(good));
    EXPECT_EQ(recorder->clusters.size(), 3u);

    // The last array loses a module: the load fails after the arrays before it, the
    // nested one included, were registered.
    QDomDocument xml = ReadXml(good);
    QDomElement right = xml.documentElement()
                            .firstChildElement("Venue")
                            .firstChildElement()
                            .firstChildElement("Children")
                            .lastChildElement();
    QDomElement modules = right.firstChildElement("Children");
    modules.removeChild(modules.lastChildElement());
    const QString damaged = path("damaged.at");
    ASSERT_TRUE(WriteXml(damaged, xml));

    EXPECT_FALSE(document()->Load(damaged));
    EXPECT_TRUE(root()->children().empty());
    EXPECT_TRUE(recorder->clusters.empty());
}
