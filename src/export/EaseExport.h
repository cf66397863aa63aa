#pragma once

#include <memory>
#include <string>

namespace orvale {

class Node;

// The EASE export of one beam-steering array: made for one array node and a path
// stem (the target folder joined with the export name, UTF-8, no extension), used
// for one exportConfig call, then dropped.
class EaseExport
{
public:
    EaseExport(std::shared_ptr<Node> arrayNode, std::string pathStem);

    // Writes the configuration file of the array, named by the stem, "-", the
    // array's "Name" and ".xglc". False, with no file, when the node is not a
    // beam-steering array; false when the file cannot be opened for writing.
    bool exportConfig();

private:
    std::shared_ptr<Node> m_arrayNode;
    std::string m_pathStem;
};

} // namespace orvale
