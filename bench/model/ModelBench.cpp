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
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>

using namespace orvale;

namespace {

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    const double build = Seconds([&] { depth = Build(root, surfaces, levels); });
    const int nodes = root->TreeSize();
    bool saved = false;
    const double save = Seconds([&] { saved = document.Save(file); });
    bool loaded = false;
    const double load = Seconds([&] { loaded = document.Load(file); });
    int walked = 0;
    std::uint64_t lastId = 0;
    const double walk = Seconds([&] {
        for (TreeIterT<Node> it(root); !it.AtEnd(); ++it)
        {
            ++walked;
            lastId = (*it)->id();
        }
    });
    bool found = false;
    const double find = Seconds([&] { found = root->FindDescendantById(lastId) != nullptr; });
    bool cleared = false;
    const double clear = Seconds([&] { cleared = document.Load(empty) && root->children().empty(); });

    std::printf("%-5s %7d nodes, %3d levels, %6.1f MB file: build %6.3f s  save %6.3f s  load %6.3f s  "
                "walk %6.3f s  find %6.3f s  clear %6.3f s%s\n",
                shape, nodes, depth, QFileInfo(file).size() / 1e6, build, save, load, walk, find, clear,
                saved && loaded && found && cleared && walked == nodes ? "" : "  FAILED");
    return saved && loaded && found && cleared && walked == nodes;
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
