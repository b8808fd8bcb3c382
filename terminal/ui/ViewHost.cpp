// Defaults of the view's host.
#include "terminal/ui/ViewHost.h"

#include "platform/resources.h"

namespace terminal::ui {

std::string ViewHost::resourceText(unsigned id) const { return std::string(platform::resources::text(id)); }

} // namespace terminal::ui
