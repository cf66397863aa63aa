#pragma once

#include "acoustics/core/Node.h"

#include <cstdint>
#include <string>

namespace orvale::acoustics {

/// One line transformer of a loudspeaker; below a loudspeaker copy it is the parent node
/// of the transducers it feeds.
class Transformer : public Node
{
public:
    /// A new node (new uid, no parent, no children) with the three values.
    Transformer(std::int32_t id, std::string name, std::int32_t tap);
    /// Copies the node part (new uid, parent link and child list copied), then the values.
    Transformer(const Transformer& other);
    Transformer& operator=(const Transformer&) = delete;
    ~Transformer() override = default;

    const std::string& getName() const { return m_name; }
    std::int32_t getId() const { return m_id; }
    /// 0, 25, 70 or 100, or -1 for any other code in the data file.
    std::int32_t getTap() const { return m_tap; }

    /// The tap of a data file's tap code: 0 -> 0, 1 -> 25, 2 -> 70, 3 -> 100, else -1.
    static std::int32_t tapFromCode(std::int32_t code);

private:
    std::string m_name;
    std::int32_t m_id;
    std::int32_t m_tap;
};

} // namespace orvale::acoustics
