#pragma once

// Helpers of the array node tests: modules of the sample catalogue, arrays built
// in code, and an array saved as property maps (its own and its modules') and read
// back the way a project file is read: the array first, then each module in order.
#include "SampleCatalogueSupport.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace orvale::nodes_test {

inline std::shared_ptr<LoudspeakerNode> Module(const std::string& model = "QLA40")
{
    return LoudspeakerNodeFactory::instance().getLoudspeaker(model);
}

inline std::shared_ptr<LoudspeakerClusterNode> NewCluster(int modules = 0)
{
    auto node = std::make_shared<LoudspeakerClusterNode>(acoustics::LoudspeakerCluster::create());
    for (int i = 0; i < modules; ++i)
        node->AddChild(Module());
    return node;
}

inline std::shared_ptr<BeamSpeakerClusterNode> NewArray(int modules)
{
    auto node = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    for (int i = 0; i < modules; ++i)
        node->AddChild(Module());
    return node;
}

// An array named before its modules are added.
inline std::shared_ptr<BeamSpeakerClusterNode> NewArray(const std::string& name, int modules)
{
    auto node = BeamSpeakerClusterNode::Create(acoustics::LoudspeakerCluster::create());
    node->setName(name);
    for (int i = 0; i < modules; ++i)
        node->AddChild(Module());
    return node;
}

struct SavedArray
{
    Node::PropertyMap array;
    std::vector<Node::PropertyMap> modules;
};

inline SavedArray Save(const Node& node)
{
    SavedArray saved;
    node.ToPropertyMap(saved.array);
    for (const auto& child : node.children()) {
        saved.modules.emplace_back();
        child->ToPropertyMap(saved.modules.back());
    }
    return saved;
}

// Reads the array with the reader given, then adds its modules; null when the
// array does not read. Modules that do not read are left out.
template <typename Reader>
std::shared_ptr<Node> Load(const SavedArray& saved, Reader reader)
{
    std::shared_ptr<Node> node = reader(saved.array);
    if (!node)
        return nullptr;
    for (const auto& module : saved.modules)
        node->AddChild(LoudspeakerNode::FromPropertyMap(module));
    return node;
}

} // namespace orvale::nodes_test
