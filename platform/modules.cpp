// Opening the program's modules; see modules.h.
#include "platform/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Named by its whole path: a search by name would go by the RUNPATH of whoever calls dlopen,
// which is not the program when a sanitizer's runtime stands in between.
std::string modulePath(const char *module)
{
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void *>(&ModuleEntry), &library) == 0 || !library.dli_fname)
        return module;
    return (std::filesystem::path(library.dli_fname).parent_path() / module).string();
}

} // namespace

void *ModuleEntry(const char *module, const char *entry, std::string &reason)
{
    // Each entry is looked up once: a module that failed keeps its first reason.
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, std::pair<void *, std::string>> found;
    const std::lock_guard hold(lock);
    auto [at, fresh] = found.try_emplace({module, entry});
    if (fresh) {
        void *handle = ::dlopen(modulePath(module).c_str(), RTLD_NOW | RTLD_LOCAL);
        void *symbol = handle ? ::dlsym(handle, entry) : nullptr;
        const char *error = symbol ? nullptr : ::dlerror();
        at->second = {symbol, symbol ? std::string() : std::string(error ? error : "the module has no entry")};
    }
    reason = at->second.second;
    return at->second.first;
}

} // namespace platform
