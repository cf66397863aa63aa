// The SPL map pipeline's memory while a user adds and removes a surface over and over:
// a venue with one two-module "QLA40" array, and a 40 m x 25 m floor cut at 0.5 m
// (4131 points) added to the venue tree and removed again through SplAdapter's
// VenueChanged (kinds 2 and 4), the way the editing adapters report an add and its
// undo. Each cycle waits until the floor's layer shows computed levels, so every cycle
// publishes a result in the engine, then removes the floor. Prints the resident memory
// every 100 cycles (--every) and checks it stays within 50 MB of where it stood after the first.
//
//     halvard_spl_bench [--cycles N] [--every N] [--no-wait] [--catalogue <folder>]
//
// --no-wait removes each floor as soon as it was added (calculations are cancelled or
// never start). Exits non-zero when the bound is missed or a cycle's results never come.

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orvale;

namespace {

constexpr double kBoundMb = 50.0;
constexpr int kCycleBoundMs = 60000;

// Resident memory of the process in MB.
double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Pump(const std::function<bool()>& condition, int boundMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::shared_ptr<QuadNode> Floor()
{
    // 40 m deep, 25 m wide, in front of the array; listeners 1.2 m above it.
    auto floor = std::make_shared<QuadNode>("Floor", math::Vec3(0, 12.5, 0), math::Vec3(40, 12.5, 0),
                                            math::Vec3(40, -12.5, 0), math::Vec3(0, -12.5, 0),
                                            QColor(128, 128, 128, 255), 1.2, 0.0);
    floor->setTransform(math::Mat4::Translation(math::Vec3(1.0, 0, 0)));
    return floor;
}

SplAdapter::QuadPoints MedialPlane(std::shared_ptr<LoudspeakerClusterNode> cluster)
{
    const math::Vec3 at = cluster ? cluster->transform().TransformPoint(math::Vec3()) : math::Vec3(0, 0, 6);
    return {math::Vec3(at.x + 1, at.y, 0), math::Vec3(at.x + 41, at.y, 0), math::Vec3(at.x + 41, at.y, at.z + 2),
            math::Vec3(at.x + 1, at.y, at.z + 2)};
}

} // namespace

int main(int argc, char** argv)
{
    int cycles = 1000;
    int every = 100;
    bool wait = true;
#ifdef HALVARD_SAMPLE_CATALOGUE_DIR
    std::string catalogue = HALVARD_SAMPLE_CATALOGUE_DIR;
#else
    std::string catalogue;
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cycles") == 0 && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            every = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--no-wait") == 0)
            wait = false;
        else if (std::strcmp(argv[i], "--catalogue") == 0 && i + 1 < argc)
            catalogue = argv[++i];
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OrvaleApp::CreateAppInstance(argc, argv);
    OrvaleApp* app = OrvaleApp::Get();
    if (app == nullptr || !app->engine || !app->engineHandler) {
        std::fprintf(stderr, "no engine\n");
        return 2;
    }
    LoudspeakerNodeFactory::LoadCatalogue(catalogue);
    if (!LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40")) {
        std::fprintf(stderr, "no \"QLA40\" in the catalogue at %s\n", catalogue.c_str());
        return 2;
    }

    int status = 0;
    {
        ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
        settings->setSplResolution(0.5);
        const std::shared_ptr<Node> root = ProjectDefinition::instance()->venue()->root();

        SplPropertiesControl panel;
        SplAdapter adapter(&panel);
        panel.setPropertyEventListener(&adapter);
        adapter.setMedialPlaneFunction(MedialPlane);
        app->engineHandler->Start(adapter.engineMessenger());
        app->engine->StartEngine();

        auto array = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
        array->setName("Main");
        array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
        array->AddChild(LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"));
        array->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 6)));
        root->AddChild(array);
        adapter.VenueChanged(VenueNodeAdded, array);

        std::printf("SPL pipeline memory: %d add/remove cycles of a 40 m x 25 m floor at 0.5 m%s\n", cycles,
                    wait ? ", each waiting for its computed levels" : ", without waiting");
        std::printf("%8s %12s %12s %10s\n", "cycle", "RSS MB", "vs start", "seconds");
        double startMb = 0.0;
        double peakMb = 0.0;
        std::size_t points = 0;
        std::vector<std::uint64_t> removedIds;
        const auto begin = std::chrono::steady_clock::now();
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            auto floor = Floor();
            root->AddChild(floor);
            adapter.VenueChanged(VenueNodeAdded, floor);
            std::shared_ptr<view::FieldEntity> layer;
            std::shared_ptr<field::FieldChunk> chunk;
            for (const auto& pairing : adapter.pairings())
                if (pairing.node == floor) {
                    layer = pairing.entity;
                    chunk = pairing.chunk;
                }
            if (wait) {
                // Calculated on request, without the automatic calculation's settling pause.
                adapter.RecalculateSPL();
                const bool painted = Pump(
                    [&] { return layer && layer->visible() && layer->texels().size() == layer->points_.size() &&
                                 !layer->texels().empty(); },
                    kCycleBoundMs);
                if (!painted) {
                    std::printf("cycle %d: no levels within %d s\n", cycle, kCycleBoundMs / 1000);
                    status = 1;
                    break;
                }
                points = layer->points_.size();
            } else {
                QCoreApplication::processEvents();
            }
            root->RemoveDescendantById(floor->id());
            adapter.VenueChanged(VenueNodeRemoved, floor);
            if (chunk)
                removedIds.push_back(chunk->id);
            floor.reset();
            layer.reset();
            chunk.reset();
            QCoreApplication::processEvents();

            const double mb = ResidentMb();
            if (cycle == 1)
                startMb = mb;
            peakMb = std::max(peakMb, mb);
            if (cycle == 1 || cycle % every == 0 || cycle == cycles) {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                std::printf("%8d %12.1f %+12.1f %10.1f\n", cycle, mb, mb - startMb, seconds);
                std::fflush(stdout);
            }
        }

        // Let the removals reach the engine side, then count what it still holds.
        Pump([&] { return adapter.fieldManager().MessageCount(field::FieldManager::kEngineSide) == 0; },
             kCycleBoundMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QCoreApplication::processEvents();
        std::size_t kept = 0;
        for (const std::uint64_t id : removedIds)
            if (app->engine->GetData(id))
                ++kept;
        const double endMb = ResidentMb();
        std::printf("points per floor: %zu; engine results kept for removed floors: %zu of %zu; "
                    "point sets registered by the handler: %zu\n",
                    points, kept, removedIds.size(), app->engineHandler->RegisteredChunks().size());
        std::printf("RSS after cycle 1: %.1f MB, at the end: %.1f MB (%+.1f), peak %.1f MB (%+.1f); bound %.0f MB: %s\n",
                    startMb, endMb, endMb - startMb, peakMb, peakMb - startMb, kBoundMb,
                    peakMb - startMb <= kBoundMb ? "kept" : "MISSED");
        if (peakMb - startMb > kBoundMb || kept != 0)
            status = 1;

        app->engineHandler->DetachMessenger();
        root->RemoveDescendantById(array->id());
        adapter.VenueChanged(VenueNodeRemoved, array);
    }
    OrvaleApp::OnExitAppInstance();
    return status;
}
