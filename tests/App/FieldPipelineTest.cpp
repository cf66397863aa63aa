// The engine side of the SPL pipeline against the real engine: results computed on the
// engine's pool threads reach the UI side through the field manager, and the pipeline
// comes down cleanly while results are still arriving.
#include "data/Field/FieldTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/engine/OrvaleAcousticsImpl.h"
#include "acoustics/loudspeakers/Loudspeaker.h"
#include "acoustics/loudspeakers/LoudspeakerFactory.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldGenerator.h"
#include "src/data/Field/FieldManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace orvale;
using field::FieldChunk;
using field::FieldMessage;
using field_test::WaitFor;

namespace {

class FieldPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SAMPLE_CATALOGUE();
        engine = OrvaleApp::CurrentEngine();
        ASSERT_TRUE(engine);
        // A two-module array 3 m up at the origin, its beam aimed down the x axis.
        cluster = acoustics::LoudspeakerCluster::create();
        ASSERT_TRUE(cluster->addComponent(acoustics::LoudspeakerFactory::instance().getLoudspeaker("QLA40")));
        ASSERT_TRUE(cluster->addBeam(
            acoustics::BeamSteerFactory::instance().createBeam(acoustics::BeamSteer::SymmetricalSpreadSteer)));
        ASSERT_TRUE(cluster->addComponent(acoustics::LoudspeakerFactory::instance().getLoudspeaker("QLA40")));
        cluster->setLocation(math::Vec3(0, 0, 3));
        engine->AddCluster(cluster);
        engine->StartEngine();

        manager = std::make_unique<field::FieldManager>();
        handler = std::make_unique<field::AudioEngineHandler>(engine);
        handler->Start(manager->engineMessenger());
    }

    void TearDown() override
    {
        if (handler)
            handler->DetachMessenger();
        manager.reset();
        handler.reset();
        if (engine) {
            engine->RemoveCluster(cluster);
            // Left running for the tests that follow in this process.
            engine->StartEngine();
            if (const auto impl = std::dynamic_pointer_cast<acoustics::OrvaleAcousticsImpl>(engine))
                impl->WaitForAll(field_test::kBoundMs);
        }
    }

    // A listener surface 4 m x 4 m at ear height in front of the array: 5 x 5 points.
    static std::shared_ptr<FieldChunk> Floor(double x)
    {
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Plan);
        field::FieldGenerator::TesselateQuad(chunk, 1.0, math::Vec3(x, -2, 1.2), math::Vec3(x + 4, -2, 1.2),
                                             math::Vec3(x + 4, 2, 1.2), math::Vec3(x, 2, 1.2));
        return chunk;
    }

    std::shared_ptr<acoustics::IOrvaleAcoustics> engine;
    std::shared_ptr<acoustics::LoudspeakerCluster> cluster;
    std::unique_ptr<field::FieldManager> manager;
    std::unique_ptr<field::AudioEngineHandler> handler;
};

std::map<std::uint64_t, double> Levels(const acoustics::DataSet::LevelList& list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST_F(FieldPipelineTest, ComputedLevelsReachTheUiSideAsTheEnginePublishedThem)
{
    const auto chunk = Floor(6.0);
    ASSERT_EQ(chunk->points.getNumPoints(), 25u);
    auto* ui = manager->uiMessenger();
    ui->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    ui->PostFieldEvent(FieldMessage::Calculate);

    // The UI side's part: take the results over when they are announced.
    bool results = false;
    bool finished = false;
    ASSERT_TRUE(WaitFor([&] {
        while (auto message = ui->GetFieldMessage()) {
            if (message->type == FieldMessage::Recalculate && message->owned == FieldMessage::ChunkList{chunk}) {
                chunk->PromoteData();
                results = true;
            }
            finished = finished || message->type == FieldMessage::CalculationFinished;
        }
        return results && finished;
    }));

    const auto published = engine->GetData(chunk->id);
    ASSERT_TRUE(published);
    ASSERT_TRUE(published->getDataSet());
    acoustics::DataSet::LevelList expected;
    published->getDataSet()->GetSPL(expected, acoustics::Bandwidth::Octave, 1000.0);
    acoustics::DataSet::LevelList shown;
    chunk->GetSpl(shown, acoustics::Bandwidth::Octave, 1000.0);
    EXPECT_EQ(Levels(shown), Levels(expected));

    // One level per grid point, each finite.
    const auto levels = Levels(shown);
    ASSERT_EQ(levels.size(), 25u);
    for (const auto& point : chunk->points.getPoints()) {
        ASSERT_EQ(levels.count(point.id), 1u);
        EXPECT_TRUE(std::isfinite(levels.at(point.id)));
    }
}

TEST_F(FieldPipelineTest, ThePipelineComesDownWhileResultsStillArrive)
{
    std::vector<std::weak_ptr<FieldChunk>> watched;
    {
        std::vector<std::shared_ptr<FieldChunk>> chunks;
        for (int i = 0; i < 4; ++i)
            chunks.push_back(Floor(4.0 + 2.0 * i));
        watched.assign(chunks.begin(), chunks.end());
        auto* ui = manager->uiMessenger();
        ui->PostFieldMessage(FieldMessage::AddChunks, chunks);
        ui->PostFieldEvent(FieldMessage::Calculate);
        // Results are flowing: the first has come back.
        ASSERT_TRUE(WaitFor([&] { return manager->MessageCount(field::FieldManager::kUiSide) > 0; }));
        ui->PostFieldMessage(FieldMessage::Recalculate, chunks);
        ui->PostFieldEvent(FieldMessage::Calculate);
        engine->Calculate(false);
    }

    // The order of the main window's shutdown: handler detached, manager gone, then the
    // application releases the handler. Calculations go on meanwhile.
    handler->DetachMessenger();
    engine->StartEngine();
    engine->Calculate(false);
    manager.reset();
    engine->Calculate(false);
    handler.reset();
    for (const auto& chunk : watched)
        EXPECT_TRUE(chunk.expired());
}
