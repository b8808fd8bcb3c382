#include "terminal/ObjTreeWalk.h"

#include <unordered_set>
#include <vector>

#include "terminal/CWMObj.h"

namespace terminal {

void WalkDescendants(const CWMObj &root, const std::function<Walk(CWMObj &)> &visit)
{
    std::unordered_set<const CWMObj *> seen{&root};
    std::vector<CWMObj *> pending(root.children().rbegin(), root.children().rend());
    while (!pending.empty()) {
        CWMObj *obj = pending.back();
        pending.pop_back();
        if (!seen.insert(obj).second)
            continue;
        const Walk next = visit(*obj);
        if (next == Walk::Stop)
            return;
        if (next == Walk::Descend)
            pending.insert(pending.end(), obj->children().rbegin(), obj->children().rend());
    }
}

} // namespace terminal
