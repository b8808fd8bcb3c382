// Features of the program that bring large libraries of their own (the SMB client, the picture
// codecs, the print system's client, the media engine) live in modules beside the program's
// libraries, opened when the feature is first used rather than mapped at the program's start.
#pragma once

#include <string>

namespace platform {

// The entry `entry` of the module file `module` (a file name, found beside libplatform, in the
// build tree as when installed). Opened once for the run and never closed; null, with the
// reason in `reason`, when the module cannot be opened or lacks the entry.
void *ModuleEntry(const char *module, const char *entry, std::string &reason);

// The object a module's entry (of type T *()) gives; null, with `error` as `failure` followed by
// the reason, when the module cannot be opened.
template <class T>
T *ModuleObject(const char *module, const char *entry, const std::string &failure, std::string &error)
{
    std::string reason;
    auto *get = reinterpret_cast<T *(*)()>(ModuleEntry(module, entry, reason));
    if (!get) {
        error = failure + reason;
        return nullptr;
    }
    return get();
}

} // namespace platform
