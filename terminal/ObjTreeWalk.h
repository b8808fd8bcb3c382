// Walks over the host's tree of window objects without recursing: the host builds the tree,
// so however deep it is the walk holds, and a child list that leads back to an object already
// seen is not followed again.
#pragma once

#include <functional>

namespace terminal {

class CWMObj;

enum class Walk { Descend, Skip, Stop };

// Visits the descendants of root depth first, each child list in its order.
void WalkDescendants(const CWMObj &root, const std::function<Walk(CWMObj &)> &visit);

} // namespace terminal
