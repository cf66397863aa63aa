#include "src/data/Nodes/TreeIterT.h"

namespace orvale {

// The one instance the program uses: walks over shared pointers to Node.
template class TreeIterT<Node>;

} // namespace orvale
