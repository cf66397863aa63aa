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
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace orvale;

namespace {

constexpr std::uint64_t kProbeId = 0x5157;
// Calculations wait for changes to settle and run slowly under the sanitizers.
constexpr int kPumpBoundMs = 120000;

// Runs the UI thread's events until the condition holds; false after the bound.
template <typename Condition>
bool Pump(Condition condition)
{
    return QTest::qWaitFor(condition, kPumpBoundMs);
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

TEST_F(SplAdapterTest, AChangedSurfaceIsCutAgainAloneAndKeepsItsLastMapOnlyWhileItsOutlineStays)
{
    const auto front = Floor("Front", 2.0);
    const auto back = Floor("Back", 12.0);
    const auto array = Array();
    Add(front);
    Add(back);
    Add(array);
    ASSERT_TRUE(Pump([&] { return Painted(front) && Painted(back); }));
    ASSERT_TRUE(Settle());

    // A change that keeps the outline (its colour): the last map stays, where it was,
    // while automatic calculation brings the new levels.
    const math::Vec3 firstPoint = PairingOf(front).entity->points_.front();
    const std::size_t firstCount = PairingOf(front).entity->points_.size();
    front->setColor(QColor(200, 40, 40));
    adapter->VenueChanged(VenueNodeChanged, front);
    EXPECT_TRUE(Painted(front));
    EXPECT_EQ(PairingOf(front).entity->points_.front().x, firstPoint.x);
    EXPECT_EQ(PairingOf(front).entity->points_.size(), firstCount);
    ASSERT_TRUE(Settle());

    const auto frontBefore = PairingOf(front);
    const auto backBefore = PairingOf(back);
    const auto arrayBefore = PairingOf(array);
    std::uint64_t medianRequested = 0;
    for (const auto& pairing : adapter->pairings())
        if (pairing.chunk == adapter->sideSplChunk())
            medianRequested = pairing.requestedIndex;
    const double firstX = front->transform().TransformPoint(front->p1()).x;

    // Moved 1 m: no map at the old place, only the plain fill, until the new levels come.
    front->setTransform(math::Mat4::Translation(math::Vec3(3.0, 0, 0)));
    adapter->VenueChanged(VenueNodeChanged, front);

    const auto frontAfter = PairingOf(front);
    EXPECT_GT(frontAfter.requestedIndex, frontBefore.requestedIndex);
    EXPECT_GT(frontAfter.changedIndex, frontBefore.receivedIndex);
    EXPECT_FALSE(frontAfter.entity->visible());
    EXPECT_TRUE(frontAfter.entity->points_.empty());
    EXPECT_TRUE(frontAfter.entity->texels().empty());
    EXPECT_EQ(frontAfter.chunk, frontBefore.chunk);
    EXPECT_EQ(PairingOf(back).requestedIndex, backBefore.requestedIndex);
    EXPECT_EQ(PairingOf(array).requestedIndex, arrayBefore.requestedIndex);
    for (const auto& pairing : adapter->pairings()) {
        if (pairing.chunk == adapter->sideSplChunk()) {
            EXPECT_EQ(pairing.requestedIndex, medianRequested);
        }
    }
    // The other surface keeps its map throughout.
    EXPECT_TRUE(Painted(back));

    ASSERT_TRUE(Pump([&] { return Painted(front); }));
    EXPECT_NEAR(front->transform().TransformPoint(front->p1()).x - firstX, 1.0, 1e-12);
    EXPECT_NEAR(frontAfter.entity->points_.front().x - firstPoint.x, 1.0, 1e-12);
    EXPECT_TRUE(Painted(back));
    EXPECT_EQ(PairingOf(back).requestedIndex, backBefore.requestedIndex);
    EXPECT_EQ(PairingOf(back).entity->points_.front().x, backBefore.entity->points_.front().x);

    // A new listener height changes the outline too.
    ASSERT_TRUE(Settle());
    front->setListenerHeight(1.5);
    adapter->VenueChanged(VenueNodeChanged, front);
    EXPECT_FALSE(PairingOf(front).entity->visible());
    ASSERT_TRUE(Pump([&] { return Painted(front); }));
    EXPECT_NEAR(PairingOf(front).entity->points_.front().z, 1.5, 1e-12);

    // Without automatic calculation no levels come for a change: the stale map goes.
    ASSERT_TRUE(Settle());
    adapter->SetAutoCalculate(false);
    EXPECT_TRUE(Painted(back));
    back->setColor(QColor(40, 200, 40));
    adapter->VenueChanged(VenueNodeChanged, back);
    EXPECT_FALSE(PairingOf(back).entity->visible());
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

namespace {

// A result set with one level per point and a chosen extent.
class RangeDataSet : public acoustics::DataSet
{
public:
    RangeDataSet(std::vector<double> levels, double maximum) : m_levels(std::move(levels)), m_maximum(maximum) {}
    void GetSPL(LevelList& levels, acoustics::Bandwidth, double) override
    {
        for (std::size_t i = 0; i < m_levels.size(); ++i)
            levels.emplace_back(i, m_levels[i]);
    }
    void GetMinMax(double& minimum, double& maximum) const override
    {
        minimum = m_maximum - 40.0;
        maximum = m_maximum;
    }

private:
    std::vector<double> m_levels;
    double m_maximum;
};

// The adapter with results handed in by the test in place of the engine side: no
// handler takes the adapter's messages, and the test posts results as the engine side.
class SplAdapterResultsTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        panel = std::make_unique<SplPropertiesControl>();
        adapter = std::make_unique<SplAdapter>(panel.get());
        panel->setPropertyEventListener(adapter.get());
        adapter->setMedialPlaneFunction(MedialPlane);
        // An array without modules: it makes layers shown, and the engine computes nothing.
        array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
        root()->AddChild(array);
        adapter->VenueChanged(VenueNodeAdded, array);
        floor = Floor("Floor", 2.0);
        root()->AddChild(floor);
        adapter->VenueChanged(VenueNodeAdded, floor);
        chunk = ChunkOf(floor);
        ASSERT_TRUE(chunk);
        // The grid is cut once its add message is on its way to the engine side.
        ASSERT_TRUE(Pump([&] { return adapter->fieldManager().OwnerOf(chunk) == 0; }));
    }

    void TearDown() override
    {
        adapter.reset();
        panel.reset();
        ProjectFixture::TearDown();
    }

    std::shared_ptr<field::FieldChunk> ChunkOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& pairing : adapter->pairings())
            if (pairing.node == node)
                return pairing.chunk;
        return {};
    }
    std::shared_ptr<view::FieldEntity> LayerOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& pairing : adapter->pairings())
            if (pairing.node == node)
                return pairing.entity;
        return {};
    }

    // Results for the chunk's points (one level each, or the given ones) as the engine
    // side posts them, handled by the adapter's next ticks.
    void Deliver(const std::shared_ptr<field::FieldChunk>& target, double maximum, std::vector<double> levels = {})
    {
        std::shared_ptr<acoustics::FieldPointsData> results;
        {
            std::lock_guard<std::recursive_timed_mutex> guard(target->lock);
            results = std::make_shared<acoustics::FieldPointsData>(target->points);
            if (levels.empty())
                levels.assign(target->points.getNumPoints(), maximum);
        }
        field_test::WaitPast(acoustics::steadyMilliseconds());
        results->setDataSet(std::make_shared<RangeDataSet>(std::move(levels), maximum));
        target->SetData(results);
        adapter->engineMessenger()->PostFieldMessage(field::FieldMessage::Recalculate, {target});
        ASSERT_TRUE(Pump([&] { return adapter->fieldManager().MessageCount(field::FieldManager::kUiSide) == 0; }));
    }

    void Finish()
    {
        adapter->engineMessenger()->PostFieldEvent(field::FieldMessage::CalculationFinished);
        ASSERT_TRUE(Pump([&] { return adapter->fieldManager().MessageCount(field::FieldManager::kUiSide) == 0; }));
    }

    ProjectSettings* settings() const { return document()->projectSettings(); }
    double shown(PropertyFieldId::FieldId id) const
    {
        return panel->findProperty(PropertyFieldId::ItemString(id))->boundValue().toDouble();
    }

    std::unique_ptr<SplPropertiesControl> panel;
    std::unique_ptr<SplAdapter> adapter;
    std::shared_ptr<BeamSpeakerClusterNode> array;
    std::shared_ptr<QuadNode> floor;
    std::shared_ptr<field::FieldChunk> chunk;
};

} // namespace

TEST_F(SplAdapterResultsTest, AFinishedCalculationFitsTheRangeToTheVisibleData)
{
    struct Case
    {
        double maximum;
        double low, high; // expected range afterwards
    };
    // 30 dB wide below the rounded maximum, the top at most 132, the bottom at least 36;
    // a maximum of 30 dB or less, or one that leaves no room above 36, changes nothing.
    const Case cases[] = {{97.6, 68.0, 98.0}, {140.0, 102.0, 132.0}, {50.2, 36.0, 50.0},
                          {30.0, 36.0, 50.0}, {97.5, 68.0, 98.0},    {35.2, 68.0, 98.0}};
    ASSERT_TRUE(settings()->splAutoAdjustRange());
    for (const Case& c : cases) {
        Deliver(chunk, c.maximum);
        ASSERT_TRUE(LayerOf(floor)->visible()) << c.maximum;
        Finish();
        EXPECT_EQ(settings()->splLowValue(), c.low) << c.maximum;
        EXPECT_EQ(settings()->splHighValue(), c.high) << c.maximum;
        EXPECT_EQ(shown(PropertyFieldId::Spl_Min_dB), c.low) << c.maximum;
        EXPECT_EQ(shown(PropertyFieldId::Spl_Max_dB), c.high) << c.maximum;
        EXPECT_EQ(adapter->colorAdapter().low(), c.low);
        EXPECT_EQ(adapter->colorAdapter().high(), c.high);
    }

    // Without automatic adjustment the end of a calculation leaves the range alone; the
    // panel's button still fits it.
    adapter->SetAutoAdjustRange(false);
    Deliver(chunk, 120.2);
    Finish();
    EXPECT_EQ(settings()->splHighValue(), 98.0);
    panel->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged,
                                  PropertyFieldId::ItemString(PropertyFieldId::Spl_Adjust_Spl_Range), false);
    EXPECT_EQ(settings()->splLowValue(), 90.0);
    EXPECT_EQ(settings()->splHighValue(), 120.0);
}

TEST_F(SplAdapterResultsTest, ARangeInTheWrongOrderIsRefused)
{
    adapter->SetSplRange(70.0, 100.0);
    adapter->SetSplRange(100.0, 90.0);
    EXPECT_EQ(settings()->splLowValue(), 70.0);
    EXPECT_EQ(settings()->splHighValue(), 100.0);
    EXPECT_EQ(adapter->colorAdapter().low(), 70.0);
    adapter->SetSplRange(90.0, 90.0);
    EXPECT_EQ(settings()->splLowValue(), 90.0);
    EXPECT_EQ(settings()->splHighValue(), 90.0);

    // An end outside the project's 36..132 dB is refused whole: the map keeps its colours
    // and the colour bar its range, those of the range in force. Taken in part, 20..60
    // would leave 70..60 in force.
    adapter->SetAutoAdjustRange(false);
    adapter->SetSplRange(70.0, 100.0);
    Deliver(chunk, 90.0);
    const auto layer = LayerOf(floor);
    ASSERT_TRUE(layer->visible());
    const std::uint32_t painted = Packed(layer->texels()[0]);
    EXPECT_EQ(painted, Packed(view::FieldEntity::PackTexel((90.0 - 64.0) / 42.0)));
    const QImage colours = layer->colorMapImage();
    ASSERT_FALSE(colours.isNull());
    for (const auto& [low, high] : {std::pair{20.0, 100.0}, std::pair{70.0, 140.0}, std::pair{35.9, 132.1},
                                    std::pair{std::nan(""), 100.0}, std::pair{20.0, 60.0}}) {
        adapter->SetSplRange(low, high);
        EXPECT_EQ(settings()->splLowValue(), 70.0) << low << ".." << high;
        EXPECT_EQ(settings()->splHighValue(), 100.0) << low << ".." << high;
        EXPECT_EQ(Packed(layer->texels()[0]), painted) << low << ".." << high;
        EXPECT_TRUE(layer->colorMapImage() == colours) << low << ".." << high;
        EXPECT_EQ(adapter->colorAdapter().low(), 70.0) << low << ".." << high;
        EXPECT_EQ(adapter->colorAdapter().high(), 100.0) << low << ".." << high;
    }
    // The extremes themselves are taken.
    adapter->SetSplRange(36.0, 132.0);
    EXPECT_EQ(Packed(layer->texels()[0]), Packed(view::FieldEntity::PackTexel((90.0 - 30.0) / 108.0)));
    EXPECT_EQ(adapter->colorAdapter().low(), 36.0);
    EXPECT_EQ(adapter->colorAdapter().high(), 132.0);
}

TEST_F(SplAdapterResultsTest, LevelsArePaintedOverTheWidenedRangeAndNeverAsNonFiniteValues)
{
    adapter->SetAutoAdjustRange(false);
    adapter->SetSplRange(70.0, 100.0);
    const std::size_t n = chunk->points.getNumPoints();
    ASSERT_EQ(n, 99u);
    std::vector<double> levels(n, 85.0);
    levels[0] = 64.0;  // the bottom of the widened range
    levels[1] = 106.0; // its top
    levels[2] = -std::numeric_limits<double>::infinity(); // no sound reaches it
    levels[3] = std::nan("");
    levels[4] = std::numeric_limits<double>::infinity();
    Deliver(chunk, 106.0, levels);
    const auto layer = LayerOf(floor);
    ASSERT_TRUE(layer->visible());
    ASSERT_EQ(layer->texels().size(), n);
    const auto texel = [](double t) { return Packed(view::FieldEntity::PackTexel(t)); };
    EXPECT_EQ(Packed(layer->texels()[0]), texel(0.0));
    EXPECT_EQ(Packed(layer->texels()[1]), texel(1.0));
    EXPECT_EQ(Packed(layer->texels()[2]), texel(0.0));
    EXPECT_EQ(Packed(layer->texels()[3]), texel(0.0));
    EXPECT_EQ(Packed(layer->texels()[4]), texel(1.0));
    EXPECT_EQ(Packed(layer->texels()[5]), texel(0.5)); // 85 is the middle of 64..106

    // A new range recolours without new geometry.
    const auto points = layer->points_;
    adapter->SetSplRange(64.0, 94.0);
    EXPECT_EQ(Packed(layer->texels()[5]), texel((85.0 - 58.0) / 42.0));
    EXPECT_EQ(layer->points_, points);
}

TEST_F(SplAdapterResultsTest, ResultsThatDoNotFitTheGridOrComeForARemovedSurfaceAreDropped)
{
    Deliver(chunk, 90.0);
    const auto layer = LayerOf(floor);
    ASSERT_TRUE(layer->visible());
    const auto texels = layer->texels();

    // Results of a grid of another size (the surface was cut again meanwhile).
    auto other = std::make_shared<acoustics::FieldPointsData>();
    other->addPoint(1, 2, 3);
    field_test::WaitPast(acoustics::steadyMilliseconds());
    other->setDataSet(std::make_shared<RangeDataSet>(std::vector<double>{70.0}, 70.0));
    chunk->SetData(other);
    adapter->engineMessenger()->PostFieldMessage(field::FieldMessage::Recalculate, {chunk});
    ASSERT_TRUE(Pump([&] { return adapter->fieldManager().MessageCount(field::FieldManager::kUiSide) == 0; }));
    EXPECT_EQ(layer->texels(), texels);
    EXPECT_EQ(layer->points_.size(), 99u);

    // Results for a removed surface's chunk: nothing happens to anything.
    root()->RemoveDescendantById(floor->id());
    adapter->VenueChanged(VenueNodeRemoved, floor);
    EXPECT_TRUE(adapter->isRemovedChunk(chunk->id));
    const auto before = layer->texels();
    adapter->UpdateChunkToEntity(chunk);
    EXPECT_EQ(layer->texels(), before);
}

TEST_F(SplAdapterResultsTest, FrequencyAndGridStepChangesOnlyWhenTheyChangeSomething)
{
    adapter->SetFrequencyCenter(1000.0);
    adapter->SetFrequencyCenter(4.9);
    EXPECT_EQ(settings()->splFrequencyCenter(), 1000.0);
    adapter->SetFrequencyCenter(5.0);
    EXPECT_EQ(settings()->splFrequencyCenter(), 5.0);

    // The same grid step keeps every pairing; another one rebuilds them all.
    adapter->SetSplDensity(settings()->splResolution());
    EXPECT_EQ(ChunkOf(floor), chunk);
    adapter->SetSplDensity(2.0);
    EXPECT_NE(ChunkOf(floor), chunk);
    EXPECT_TRUE(adapter->isRemovedChunk(chunk->id));
    EXPECT_EQ(adapter->SpeakerCount(), 1);
}

TEST_F(SplAdapterResultsTest, TheLastArrayTakesTheMedianPlaneAndEmptiesTheSurfaceLayers)
{
    Deliver(chunk, 90.0);
    ASSERT_TRUE(LayerOf(floor)->visible());
    ASSERT_TRUE(adapter->sideSplChunk());
    EXPECT_EQ(adapter->pairings().size(), 3u);

    root()->RemoveDescendantById(array->id());
    adapter->VenueChanged(VenueNodeRemoved, array);
    EXPECT_EQ(adapter->pairings().size(), 1u);
    EXPECT_FALSE(adapter->sideSplChunk());
    const auto layer = LayerOf(floor);
    EXPECT_FALSE(layer->visible());
    EXPECT_TRUE(layer->texels().empty());
    EXPECT_TRUE(layer->points_.empty());

    // A node that is neither a surface nor an array is ignored; removing twice posts nothing.
    const int before = adapter->fieldManager().MessageCount(field::FieldManager::kEngineSide);
    adapter->VenueChanged(VenueNodeAdded, std::make_shared<Node>());
    adapter->VenueChanged(VenueNodeRemoved, array);
    EXPECT_EQ(adapter->fieldManager().MessageCount(field::FieldManager::kEngineSide), before);
    EXPECT_EQ(adapter->pairings().size(), 1u);
}
