#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvale;
using orvale::project_test::ReadXml;
using orvale::project_test::WriteXml;

namespace {

// An engine that only keeps the clusters registered with it.
class ClusterRecorder : public acoustics::IOrvaleAcoustics
{
public:
    std::set<acoustics::LoudspeakerCluster*> clusters;

    std::pair<int, int> GetLibVersion() const override { return {1, 2}; }
    void StartEngine() override {}
    void StopEngine() override {}
    void AddSurface(std::weak_ptr<acoustics::ISurface>) override {}
    void RemoveSurface(std::weak_ptr<acoustics::ISurface>) override {}
    void AddCluster(std::shared_ptr<acoustics::LoudspeakerCluster> c) override { clusters.insert(c.get()); }
    void RemoveCluster(std::shared_ptr<acoustics::LoudspeakerCluster> c) override { clusters.erase(c.get()); }
    void AddFieldPoints(std::uint64_t, std::shared_ptr<const acoustics::FieldPoints>) override {}
    void RemoveFieldPoints(std::uint64_t) override {}
    void SetAutocalc(bool) override {}
    bool GetAutocalc() const override { return false; }
    void Calculate(bool) override {}
    std::shared_ptr<acoustics::FieldPointsData> GetData(std::uint64_t) const override { return nullptr; }
    void AddListener(acoustics::CalcListener*) override {}
    void RemoveListener(acoustics::CalcListener*) override {}
    bool AnyJobsRunning() const override { return false; }
};

// The project document with the recorder in the application's engine's place.
class ProjectEngineTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        app = OrvaleApp::Get();
        ASSERT_NE(app, nullptr);
        saved = app->engine;
        app->engine = recorder;
        project_test::ProjectFixture::SetUp();
    }
    void TearDown() override
    {
        project_test::ProjectFixture::TearDown();
        if (app)
            app->engine = saved;
    }

    OrvaleApp* app = nullptr;
    std::shared_ptr<acoustics::IOrvaleAcoustics> saved;
    std::shared_ptr<ClusterRecorder> recorder = std::make_shared<ClusterRecorder>();
};

std::shared_ptr<BeamSpeakerClusterNode> NewArray(const std::string& name, int modules)
{
    auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    array->setName(name);
    for (int i = 0; i < modules; ++i)
        array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    return array;
}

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
