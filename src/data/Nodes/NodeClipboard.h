#pragma once

#include "src/data/Nodes/Node.h"

#include <string>
#include <vector>

namespace orvale {

// The program's own clipboard for nodes (the system clipboard is not involved). The
// editing adapters store copied or cut nodes as plain records, top-level nodes only,
// in the order they were copied; paste rebuilds nodes from the records through
// NodeSerializationHelper. A record holds no pointer to a live node and no id, so
// the clipboard stays valid when the nodes are deleted or the project is replaced.
// UI thread only.
class NodeClipboard
{
public:
    // One copied node with its subtree; copying a record copies the whole subtree.
    struct NODE_REC_TYPE
    {
        std::string typeName;              // Node::TypeName
        Node::PropertyMap properties;      // ToPropertyMap
        std::vector<NODE_REC_TYPE> children; // the children's records, in child-list order
    };
    using RecordList = std::vector<NODE_REC_TYPE>;

    // The one clipboard, created empty on first use.
    static NodeClipboard& instance();

    NodeClipboard(const NodeClipboard&) = delete;
    NodeClipboard& operator=(const NodeClipboard&) = delete;

    bool isEmpty() const { return m_records.empty(); }
    // Whether the records came from a cut rather than a copy.
    bool isCutOperation() const { return m_cut; }
    // A copy of the records.
    RecordList getClipboard() const { return m_records; }
    // Replaces the records and sets the cut flag.
    void setClipboard(RecordList records, bool cut);

private:
    NodeClipboard() = default;

    RecordList m_records;
    bool m_cut = false;
};

} // namespace orvale
