// libFuzzer entry point for the project file reader, through the project document.
//
// Each input is written to a file and loaded with ProjectDefinition::Load. A failed
// load must leave an empty, clean, untitled project with the default settings (it
// saves to the same bytes as a new project); a load that succeeds must save, and the
// saved file must load again to the same tree. Anything else is a bug.

#include "FuzzHome.h"

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"

#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <string>

using namespace orvale;

namespace {

QString InputPath()
{
    return fuzz::Home() + "/input.at";
}

QString SavedPath()
{
    return fuzz::Home() + "/saved.at";
}

// "Type{key=value;...}[children]" of a subtree, ids left out. A loop, not a
// recursion, so that no tree can overflow the stack here.
std::string Describe(const std::shared_ptr<Node>& top)
{
    std::string text;
    struct Step
    {
        const Node* node;
        std::size_t next;
    };
    std::vector<Step> stack{{top.get(), 0}};
    while (!stack.empty())
    {
        Step& step = stack.back();
        if (step.next == 0)
        {
            Node::PropertyMap map;
            step.node->ToPropertyMap(map);
            text += step.node->TypeName() + "{";
            for (const auto& [key, value] : map)
                text += key + "=" + value + ";";
            text += "}[";
        }
        if (step.next < step.node->children().size())
        {
            const Node* child = step.node->children()[step.next++].get();
            stack.push_back({child, 0});
            continue;
        }
        text += "],";
        stack.pop_back();
    }
    return text;
}

void Reset(ProjectDefinition& document)
{
    const std::shared_ptr<Node> root = document.venue()->root();
    while (!root->children().empty())
        root->RemoveChildAt(static_cast<int>(root->children().size()) - 1);
    document.clear(false);
    CommandProcessor::Instance()->GetUndoStack()->clear();
}

// What a new project saves to.
const QByteArray& EmptyProject()
{
    static const QByteArray bytes = [] {
        ProjectDefinition& document = *ProjectDefinition::instance();
        Reset(document);
        if (!document.Save(SavedPath()))
            fuzz::Fail("a new project does not save");
        Reset(document);
        return fuzz::ReadFile(SavedPath());
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartQt();
    EmptyProject();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProjectDefinition& document = *ProjectDefinition::instance();
    const std::shared_ptr<Node> root = document.venue()->root();
    if (!fuzz::WriteFile(InputPath(), QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size))))
        return 0;

    if (!document.Load(InputPath()))
    {
        if (!root->children().empty())
            fuzz::Fail("a failed load left nodes in the venue");
        if (!document.fileName().isEmpty())
            fuzz::Fail("a failed load left a file name");
        if (document.fileModified())
            fuzz::Fail("a failed load left the project modified");
        if (!document.Save(SavedPath()) || fuzz::ReadFile(SavedPath()) != EmptyProject())
            fuzz::Fail("a failed load left settings other than a new project's");
        Reset(document);
        return 0;
    }

    if (document.fileName() != InputPath() || document.fileModified())
        fuzz::Fail("a loaded project is not the clean file it was loaded from");
    const std::string loaded = Describe(root);
    if (!document.Save(SavedPath()))
        fuzz::Fail("a loaded project does not save");
    const QByteArray saved = fuzz::ReadFile(SavedPath());
    if (!document.Load(SavedPath()))
        fuzz::Fail("a saved project does not load again");
    if (Describe(root) != loaded)
        fuzz::Fail("a saved project loads again to another tree");
    // The settings come back too: saving again writes the same file.
    if (!document.Save(SavedPath()) || fuzz::ReadFile(SavedPath()) != saved)
        fuzz::Fail("a saved project loads again to other settings");
    Reset(document);
    return 0;
}
