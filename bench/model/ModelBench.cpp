// Times the project model on a venue of many surfaces: building the tree, saving it,
// loading it through the project document, walking it, finding its last node by id
// and clearing it (by loading an empty project). Each venue is built twice: flat,
// every surface directly under the venue root, and deep, the same number of surfaces
// spread over a chain of levels. No application object: the surfaces meet no engine.
//
//     halvard_model_bench [--surfaces N] [--levels L]     (defaults 20000 and 50)

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace orvale;

namespace {

// The time a step takes: wall-clock seconds, and the processor seconds of this
// process (the fairer figure on a busy machine).
struct Timing
{
    double wall = 0.0;
    double cpu = 0.0;
};

Timing Measure(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

std::shared_ptr<QuadNode> Surface(int index)
{
    const double x = index % 1000;
    const double y = index / 1000;
    auto quad = std::make_shared<QuadNode>("Surface " + std::to_string(index), math::Vec3(x, y, 0),
                                           math::Vec3(x + 1, y, 0), math::Vec3(x + 1, y + 1, 0),
                                           math::Vec3(x, y + 1, 0), QColor(128, 128, 128, 255), 1.2, 0.0);
    return quad;
}

// `surfaces` surfaces below the root, over `levels` levels: the first surface of each
// level holds the next level, the others are leaves. Returns the levels made.
int Build(const std::shared_ptr<Node>& root, int surfaces, int levels)
{
    int madeLevels = 0;
    const int perLevel = (surfaces + levels - 1) / levels;
    std::shared_ptr<Node> parent = root;
    int made = 0;
    while (made < surfaces)
    {
        ++madeLevels;
        std::shared_ptr<Node> next;
        for (int i = 0; i < perLevel && made < surfaces; ++i)
        {
            auto quad = Surface(made++);
            parent->AddChild(quad);
            if (i == 0)
                next = quad;
        }
        parent = next;
    }
    return madeLevels;
}

bool Run(const char* shape, int surfaces, int levels, const QString& folder)
{
    ProjectDefinition& document = *ProjectDefinition::instance();
    const std::shared_ptr<Node> root = document.venue()->root();
    const QString empty = folder + "/empty.at";
    const QString file = folder + "/" + shape + ".at";
    if (!document.Load(empty))
        return false;

    int depth = 0;
    const Timing build = Measure([&] { depth = Build(root, surfaces, levels); });
    const int nodes = root->TreeSize();
    bool saved = false;
    const Timing save = Measure([&] { saved = document.Save(file); });
    bool loaded = false;
    const Timing load = Measure([&] { loaded = document.Load(file); });
    int walked = 0;
    std::uint64_t lastId = 0;
    const Timing walk = Measure([&] {
        for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
        {
            ++walked;
            lastId = (*it)->id();
        }
    });
    bool found = false;
    const Timing find = Measure([&] { found = root->FindDescendantById(lastId) != nullptr; });
    bool cleared = false;
    const Timing clear = Measure([&] { cleared = document.Load(empty) && root->children().empty(); });

    const bool ok = saved && loaded && found && cleared && walked == nodes;
    std::printf("%-5s %6d nodes, %3d levels, %5.1f MB file; seconds (processor seconds):\n", shape, nodes, depth,
                QFileInfo(file).size() / 1e6);
    const std::pair<const char*, Timing> steps[] = {{"build", build}, {"save", save}, {"load", load},
                                                    {"walk", walk},   {"find", find}, {"clear", clear}};
    for (const auto& [name, t] : steps)
        std::printf("  %-5s %7.3f (%7.3f)\n", name, t.wall, t.cpu);
    if (!ok)
        std::printf("  FAILED\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    int surfaces = 20000;
    int levels = 50;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--surfaces") == 0)
            surfaces = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--levels") == 0)
            levels = std::atoi(argv[i + 1]);
    }
    if (surfaces < 1 || levels < 1)
    {
        std::fprintf(stderr, "usage: halvard_model_bench [--surfaces N] [--levels L]\n");
        return 2;
    }

    // A temporary home, so that the real recent-file list is never touched.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/store");
    QCoreApplication app(argc, argv);

    CommandProcessor::Instance()->GetUndoStack()->clear();
    if (!ProjectDefinition::instance()->Save(home.path() + "/empty.at"))
        return 1;
    const bool flat = Run("flat", surfaces, 1, home.path());
    const bool deep = Run("deep", surfaces, levels, home.path());
    return flat && deep ? 0 : 1;
}
