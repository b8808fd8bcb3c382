// The table of dialog templates; see DialogTemplate.h.
#include "shell/ui/DialogTemplate.h"

#include <map>
#include <mutex>

namespace app::ui {

namespace {

// Keeps one process-wide map from dialog number to template, with a single mutex held while adding
// and while finding. It stores the address of each caller's template, not a copy, so the tables
// must outlive every lookup.
struct Registry {
    std::mutex mutex;
    std::map<unsigned, const DlgTemplate *> byId;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void AddDialogTemplates(std::span<const DlgTemplate> templates)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    for (const DlgTemplate &t : templates)
        r.byId.emplace(t.id, &t);
}

const DlgTemplate *FindDialogTemplate(unsigned id)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.byId.find(id);
    return it == r.byId.end() ? nullptr : it->second;
}

} // namespace app::ui
