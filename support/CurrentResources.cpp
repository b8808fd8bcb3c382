// The current resource module; see CurrentResources.h.
#include "support/CurrentResources.h"

#include <atomic>

namespace support {
namespace {

std::atomic<Module> g_current{Module::Program};

} // namespace

Module CurrentResources()
{
    return g_current.load();
}

Module SetCurrentResources(Module module)
{
    return g_current.exchange(module);
}

} // namespace support
