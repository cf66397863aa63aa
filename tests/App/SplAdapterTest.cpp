// The SPL adapter end to end on the program's own engine and the sample catalogue:
// venue changes become point grids that the engine-side handler hands to the engine,
// the computed levels come back as coloured layers, display settings recolour or
// re-cut them, and removed surfaces leave the views and the engine. The medial plane
// of an array is the test's own: a vertical plane along the array's x axis.
#include "data/Field/FieldTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/OrvaleAcousticsImpl.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

using namespace orvale;

namespace {

constexpr std::uint64_t kProbeId = 0x5157;
// Calculations wait for changes to settle and run slowly under the sanitizers.
constexpr int kPumpBoundMs = 120000;

// Runs the UI thread's events until the condition holds; false after the bound.
template <typename Condition>
bool Pump(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPumpBoundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A floor d m deep (along x) and w m wide, its front edge at x0; listeners 1.2 m above.
std::shared_ptr<QuadNode> Floor(const std::string& name, double x0, double d = 8.0, double w = 10.0)
{
    auto floor = std::make_shared<QuadNode>(name, math::Vec3(0, w / 2, 0), math::Vec3(d, w / 2, 0),
                                            math::Vec3(d, -w / 2, 0), math::Vec3(0, -w / 2, 0),
                                            QColor(128, 128, 128, 255), 1.2, 0.0);
    floor->setTransform(math::Mat4::Translation(math::Vec3(x0, 0, 0)));
    return floor;
}

// A two-module "QLA40" array 3 m up at the origin, its beam aimed down the x axis.
std::shared_ptr<BeamSpeakerClusterNode> Array()
{
    auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    array->setName("Main");
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
    array->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 3)));
    array->setTopRearValues(0, 0.125, 20.0);
    return array;
}

SplAdapter::QuadPoints MedialPlane(std::shared_ptr<LoudspeakerClusterNode> cluster)
{
    const math::Vec3 at = cluster ? cluster->transform().TransformPoint(math::Vec3()) : math::Vec3(0, 0, 3);
    return {math::Vec3(at.x + 1, at.y, 0), math::Vec3(at.x + 9, at.y, 0), math::Vec3(at.x + 9, at.y, at.z + 1),
            math::Vec3(at.x + 1, at.y, at.z + 1)};
}

std::uint32_t Packed(const QColor& texel)
{
    return (std::uint32_t(texel.red()) << 24) | (std::uint32_t(texel.green()) << 16) |
           (std::uint32_t(texel.blue()) << 8) | std::uint32_t(texel.alpha());
}

class SplAdapterTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        REQUIRE_SAMPLE_CATALOGUE();
        engine = OrvaleApp::CurrentEngine();
        ASSERT_TRUE(engine);
        panel = std::make_unique<SplPropertiesControl>();
        adapter = std::make_unique<SplAdapter>(panel.get());
        panel->setPropertyEventListener(adapter.get());
        QObject::connect(adapter.get(), &SplAdapter::EntityUpdate, adapter.get(),
                         [this](bool side, bool add, view::EntityPtr entity) {
                             auto& view = side ? sideView : planView;
                             if (add)
                                 view.insert(entity.get());
                             else
                                 view.erase(entity.get());
                         });
        adapter->setMedialPlaneFunction(MedialPlane);
        handler = std::make_unique<field::AudioEngineHandler>(engine);
        handler->Start(adapter->engineMessenger());
        engine->StartEngine();
        adapter->SetAutoCalculate(true);
    }

    void TearDown() override
    {
        if (adapter)
            adapter->SetAutoCalculate(false);
        // The handler lets go of the adapter's field manager before the adapter goes.
        if (handler)
            handler->DetachMessenger();
        adapter.reset();
        panel.reset();
        handler.reset();
        if (engine) {
            engine->StartEngine();
            if (const auto impl = std::dynamic_pointer_cast<acoustics::OrvaleAcousticsImpl>(engine))
                impl->WaitForAll(field_test::kBoundMs);
        }
        ProjectFixture::TearDown();
    }

    void Add(const std::shared_ptr<Node>& node)
    {
        root()->AddChild(node);
        adapter->VenueChanged(VenueNodeAdded, node);
    }

    void Remove(const std::shared_ptr<Node>& node)
    {
        root()->RemoveDescendantById(node->id());
        adapter->VenueChanged(VenueNodeRemoved, node);
    }

    // The pairing of the node as it stands now (a copy), or an empty one.
    SplAdapter::Pairing PairingOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& pairing : adapter->pairings())
            if (pairing.node == node)
                return pairing;
        return {};
    }

    // No calculation runs and no message waits on either side, so no result of the
    // past can arrive after this.
    bool Settle()
    {
        auto& manager = adapter->fieldManager();
        return Pump([&] {
            return !engine->AnyJobsRunning() && manager.MessageCount(field::FieldManager::kUiSide) == 0 &&
                   manager.MessageCount(field::FieldManager::kEngineSide) == 0;
        });
    }

    // The node's layer shows a painted grid.
    bool Painted(const std::shared_ptr<Node>& node) const
    {
        const auto entity = PairingOf(node).entity;
        return entity && entity->visible() && !entity->texels().empty() &&
               entity->texels().size() == entity->points_.size();
    }

    // The engine's own level at the position, for the bandwidth and frequency shown.
    double Predict(const math::Vec3& at)
    {
        acoustics::FieldPoints probe;
        probe.addPoint(at.x, at.y, at.z);
        engine->AddFieldPoints(kProbeId, std::make_shared<acoustics::FieldPoints>(probe));
        engine->Calculate(true);
        const auto data = engine->GetData(kProbeId);
        engine->RemoveFieldPoints(kProbeId);
        if (!data || !data->getDataSet())
            return std::nan("");
        acoustics::DataSet::LevelList levels;
        data->getDataSet()->GetSPL(levels, static_cast<acoustics::Bandwidth>(settings()->splOctaveMode()),
                                   settings()->splFrequencyCenter());
        return levels.size() == 1 ? levels[0].second : std::nan("");
    }

    ProjectSettings* settings() const { return document()->projectSettings(); }
    BindableProperty* editor(PropertyFieldId::FieldId id) const
    {
        return panel->findProperty(PropertyFieldId::ItemString(id));
    }

    std::shared_ptr<acoustics::IOrvaleAcoustics> engine;
    std::unique_ptr<SplPropertiesControl> panel;
    std::unique_ptr<SplAdapter> adapter;
    std::unique_ptr<field::AudioEngineHandler> handler;
    std::set<view::Entity*> planView;
    std::set<view::Entity*> sideView;
};

} // namespace

TEST_F(SplAdapterTest, ASurfaceInFrontOfAnArrayShowsTheLevelsTheEnginePredicts)
{
    adapter->SetAutoAdjustRange(false);
    adapter->SetSplRange(40.0, 130.0);
    adapter->SetOctaveMode(SplTypes::Octave);
    adapter->SetFrequencyCenter(1000.0);

    const auto floor = Floor("Floor", 2.0);
    const auto array = Array();
    Add(floor);
    Add(array);

    // A surface layer in the plan view, the array's plane and the median plane in the side view.
    const auto layer = PairingOf(floor).entity;
    ASSERT_TRUE(layer);
    EXPECT_EQ(planView.count(layer.get()), 1u);
    EXPECT_EQ(sideView.size(), 2u);
    EXPECT_EQ(adapter->SpeakerCount(), 1);
    EXPECT_FALSE(layer->visible()); // nothing computed yet

    ASSERT_TRUE(Pump([&] { return Painted(floor); }));
    // 8 m at 1 m: 9 rows; 10 m: 11 columns.
    ASSERT_EQ(layer->points_.size(), 99u);
    EXPECT_EQ(layer->gridWidth() * layer->gridHeight(), 99);
    EXPECT_FALSE(layer->triangles_.empty());

    // The listener points lie 1.2 m above the floor, in world coordinates.
    for (const auto& p : layer->points_) {
        EXPECT_NEAR(p.z, 1.2, 1e-12);
        EXPECT_GE(p.x, 2.0 - 1e-12);
        EXPECT_LE(p.x, 10.0 + 1e-12);
    }

    // Two points, near and far, against the engine's prediction there: the texel is the
    // level normalised over the range widened by 6 dB at each end.
    const double bottom = 40.0 - 6.0;
    const double span = (130.0 + 6.0) - bottom;
    int checked = 0;
    for (const std::size_t index : {std::size_t(5), layer->points_.size() - 6}) {
        const math::Vec3 at = layer->points_[index];
        const double level = Predict(at);
        ASSERT_TRUE(std::isfinite(level));
        ASSERT_GT(level, bottom);
        ASSERT_LT(level, bottom + span);
        const double shown = double(Packed(layer->texels()[index]));
        const double expected = double(Packed(view::FieldEntity::PackTexel((level - bottom) / span)));
        // 1e-4 dB of the 102 dB span in the 32-bit packing.
        EXPECT_NEAR(shown, expected, 1e-4 / span * 4294967295.0) << "point " << index;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(engine->GetData(kProbeId), nullptr);
}

TEST_F(SplAdapterTest, AChangedSurfaceIsCutAgainAloneAndShownOnlyWithNewResults)
{
    const auto front = Floor("Front", 2.0);
    const auto back = Floor("Back", 12.0);
    const auto array = Array();
    Add(front);
    Add(back);
    Add(array);
    ASSERT_TRUE(Pump([&] { return Painted(front) && Painted(back); }));
    ASSERT_TRUE(Settle());

    const auto frontBefore = PairingOf(front);
    const auto backBefore = PairingOf(back);
    const auto arrayBefore = PairingOf(array);
    std::uint64_t medianRequested = 0;
    for (const auto& pairing : adapter->pairings())
        if (pairing.chunk == adapter->sideSplChunk())
            medianRequested = pairing.requestedIndex;
    const double firstX = front->transform().TransformPoint(front->p1()).x;
    const math::Vec3 firstPoint = frontBefore.entity->points_.front();

    front->setTransform(math::Mat4::Translation(math::Vec3(3.0, 0, 0)));
    adapter->VenueChanged(VenueNodeChanged, front);

    const auto frontAfter = PairingOf(front);
    EXPECT_GT(frontAfter.requestedIndex, frontBefore.requestedIndex);
    EXPECT_GT(frontAfter.changedIndex, frontBefore.receivedIndex);
    EXPECT_FALSE(frontAfter.entity->visible()); // old results no longer match
    EXPECT_EQ(frontAfter.chunk, frontBefore.chunk);
    EXPECT_EQ(PairingOf(back).requestedIndex, backBefore.requestedIndex);
    EXPECT_EQ(PairingOf(array).requestedIndex, arrayBefore.requestedIndex);
    for (const auto& pairing : adapter->pairings()) {
        if (pairing.chunk == adapter->sideSplChunk()) {
            EXPECT_EQ(pairing.requestedIndex, medianRequested);
        }
    }

    ASSERT_TRUE(Pump([&] { return Painted(front); }));
    EXPECT_NEAR(front->transform().TransformPoint(front->p1()).x - firstX, 1.0, 1e-12);
    EXPECT_NEAR(frontAfter.entity->points_.front().x - firstPoint.x, 1.0, 1e-12);
    EXPECT_TRUE(Painted(back));
    EXPECT_EQ(PairingOf(back).requestedIndex, backBefore.requestedIndex);
    EXPECT_EQ(PairingOf(back).entity->points_.front().x, backBefore.entity->points_.front().x);
}

TEST_F(SplAdapterTest, BandwidthFrequencyAndResolutionFromThePanelTakeEffect)
{
    adapter->SetAutoAdjustRange(false);
    adapter->SetSplRange(40.0, 130.0);
    const auto floor = Floor("Floor", 2.0);
    Add(floor);
    Add(Array());
    ASSERT_TRUE(Pump([&] { return Painted(floor); }));
    const auto layer = PairingOf(floor).entity;

    // Bandwidth and frequency only recolour the layer.
    const auto vocal = layer->texels();
    editor(PropertyFieldId::Spl_Mode)->setBoundValue("Octave", true);
    EXPECT_EQ(settings()->splOctaveMode(), SplTypes::Octave);
    const auto octave = layer->texels();
    EXPECT_NE(octave, vocal);
    editor(PropertyFieldId::Spl_Freq)->setBoundValue("125 Hz", true);
    EXPECT_EQ(settings()->splFrequencyCenter(), 125.0);
    EXPECT_NE(layer->texels(), octave);
    EXPECT_EQ(PairingOf(floor).entity, layer);
    // The colours shown are those of the new band at a point.
    const double level = Predict(layer->points_[7]);
    const double bottom = 34.0;
    const double span = 102.0;
    EXPECT_NEAR(double(Packed(layer->texels()[7])),
                double(Packed(view::FieldEntity::PackTexel((level - bottom) / span))), 1e-4 / span * 4294967295.0);

    // The grid step cuts every plane again: 10 m x 8 m at 0.5 m is 21 x 17 points.
    const auto oldChunk = PairingOf(floor).chunk;
    editor(PropertyFieldId::Spl_Res)->setBoundValue("High", true);
    EXPECT_EQ(settings()->splResolution(), 0.5);
    ASSERT_NE(PairingOf(floor).chunk, oldChunk);
    ASSERT_TRUE(Pump([&] { return Painted(floor); }));
    EXPECT_EQ(PairingOf(floor).entity->points_.size(), 21u * 17u);
    // The old grid left the engine.
    ASSERT_TRUE(Pump([&] { return engine->GetData(oldChunk->id) == nullptr; }));
    for (const auto& chunk : handler->RegisteredChunks())
        EXPECT_NE(chunk, oldChunk);
}

TEST_F(SplAdapterTest, RemovingTheSurfaceRemovesItsLayerAndItsEnginePointSet)
{
    const auto floor = Floor("Floor", 2.0);
    const auto array = Array();
    Add(floor);
    Add(array);
    ASSERT_TRUE(Pump([&] { return Painted(floor); }));
    const auto pairing = PairingOf(floor);
    ASSERT_NE(engine->GetData(pairing.chunk->id), nullptr);

    Remove(floor);
    EXPECT_FALSE(PairingOf(floor).chunk);
    EXPECT_EQ(planView.count(pairing.entity.get()), 0u);
    EXPECT_TRUE(adapter->isRemovedChunk(pairing.chunk->id));
    ASSERT_TRUE(Pump([&] {
        const auto chunks = handler->RegisteredChunks();
        return engine->GetData(pairing.chunk->id) == nullptr &&
               std::find(chunks.begin(), chunks.end(), pairing.chunk) == chunks.end();
    }));
    // Gone from the field manager once the removal was handled.
    EXPECT_TRUE(Pump([&] { return adapter->fieldManager().OwnerOf(pairing.chunk) == -1; }));

    // Removing the last array takes the median plane with it.
    Remove(array);
    EXPECT_TRUE(adapter->pairings().empty());
    EXPECT_FALSE(adapter->sideSplChunk());
    EXPECT_TRUE(sideView.empty());
    EXPECT_TRUE(planView.empty());
}

TEST_F(SplAdapterTest, ASurfaceRemovedBeforeItsGridWasSentNeverReachesTheEngine)
{
    const auto gone = Floor("Gone", 2.0);
    Add(gone);
    const auto chunk = PairingOf(gone).chunk;
    ASSERT_TRUE(chunk);
    Remove(gone); // in the same tick: the grid is still being cut

    // A later surface: once its grid is registered, the earlier continuation has run.
    const auto marker = Floor("Marker", 20.0, 2.0, 2.0);
    Add(marker);
    const auto markerChunk = PairingOf(marker).chunk;
    ASSERT_TRUE(Pump([&] {
        const auto chunks = handler->RegisteredChunks();
        return std::find(chunks.begin(), chunks.end(), markerChunk) != chunks.end();
    }));
    const auto chunks = handler->RegisteredChunks();
    EXPECT_EQ(std::find(chunks.begin(), chunks.end(), chunk), chunks.end());
    EXPECT_EQ(adapter->fieldManager().OwnerOf(chunk), -1);
    EXPECT_EQ(engine->GetData(chunk->id), nullptr);
}
