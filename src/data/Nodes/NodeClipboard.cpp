/*
 * Keeps one process-wide record list and its cut flag, which each store replaces together.
 */
#include "src/data/Nodes/NodeClipboard.h"

#include <utility>

namespace orvale {

NodeClipboard& NodeClipboard::instance()
{
    static NodeClipboard clipboard;
    return clipboard;
}

void NodeClipboard::setClipboard(RecordList records, bool cut)
{
    m_records = std::move(records);
    m_cut = cut;
}

} // namespace orvale
