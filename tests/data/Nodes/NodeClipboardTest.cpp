/*
 * Checks that the one shared clipboard holds plain property records rather than nodes, so its
 * content survives the copied tree and can be pasted repeatedly. RecordOf turns a node tree into
 * nested records, NodeOf builds a tree back from them, and Shape prints a record as text so that a
 * whole hierarchy compares as one string. The test goes through copy, read, paste and clear on the
 * same instance.
 */
#include "src/data/Nodes/NodeClipboard.h"
#include "src/data/Nodes/NodeSerializationHelper.h"
#include "src/data/Nodes/PhysicalNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvale;

namespace {

using Record = NodeClipboard::NODE_REC_TYPE;

// The record of a node and its subtree, as the editing adapters build it.
Record RecordOf(const std::shared_ptr<Node>& node)
{
    Record record;
    record.typeName = node->TypeName();
    node->ToPropertyMap(record.properties);
    for (const auto& child : node->children())
        record.children.push_back(RecordOf(child));
    return record;
}

// The node of a record and its subtree, as paste rebuilds it.
std::shared_ptr<Node> NodeOf(const Record& record)
{
    auto node = NodeSerializationHelper::CreateNodeFromPropertyMap(record.typeName, record.properties);
    if (node)
    {
        // A child that cannot be rebuilt comes back null, and AddChild ignores null, so the rest
        // of the tree is still built.
        for (const auto& child : record.children)
            node->AddChild(NodeOf(child));
    }
    return node;
}

// "name(child,child)" of a subtree.
std::string Shape(const Record& record)
{
    // at() throws when a record has no Name, which fails the test instead of printing a blank.
    std::string text = record.properties.at("Name");
    if (record.children.empty())
        return text;
    text += "(";
    for (std::size_t i = 0; i < record.children.size(); ++i)
        text += (i ? "," : "") + Shape(record.children[i]);
    return text + ")";
}

std::shared_ptr<Node> MakeNode(const std::string& name)
{
    auto node = std::make_shared<PhysicalNode>();
    node->setName(name);
    return node;
}

} // namespace

TEST(NodeClipboardTest, KeepsIndependentRecordsThatOutliveTheCopiedNodes)
{
    NodeClipboard& clipboard = NodeClipboard::instance();
    EXPECT_EQ(&clipboard, &NodeClipboard::instance());
    // The instance lives as long as the process, so this holds only if no earlier test left
    // records in it.
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_FALSE(clipboard.isCutOperation());

    {
        auto first = MakeNode("A");
        auto child = MakeNode("A1");
        child->AddChild(MakeNode("A1a"));
        first->AddChild(child);
        first->AddChild(MakeNode("A2"));
        clipboard.setClipboard({RecordOf(first), RecordOf(MakeNode("B"))}, true);
    } // the copied nodes are gone

    EXPECT_FALSE(clipboard.isEmpty());
    EXPECT_TRUE(clipboard.isCutOperation());
    NodeClipboard::RecordList records = clipboard.getClipboard();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Shape(records[0]), "A(A1(A1a),A2)");
    EXPECT_EQ(Shape(records[1]), "B");

    // Changing the returned copy leaves the clipboard alone.
    records[0].children.clear();
    records.pop_back();
    EXPECT_EQ(clipboard.getClipboard().size(), 2u);
    EXPECT_EQ(Shape(clipboard.getClipboard()[0]), "A(A1(A1a),A2)");

    // Pasting twice gives two independent trees with new ids.
    const auto pasted = NodeOf(clipboard.getClipboard()[0]);
    const auto again = NodeOf(clipboard.getClipboard()[0]);
    ASSERT_TRUE(pasted && again);
    EXPECT_EQ(Shape(RecordOf(pasted)), "A(A1(A1a),A2)");
    EXPECT_EQ(pasted->TypeName(), "PhysicalNode");
    EXPECT_NE(pasted->id(), again->id());
    // A, A1, A1a and A2: the node itself counts.
    EXPECT_EQ(pasted->TreeSize(), 4);

    // Setting an empty list also resets the cut flag, and leaves the shared instance as the test
    // found it.
    clipboard.setClipboard({}, false);
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_FALSE(clipboard.isCutOperation());
}
