// A host-file cache without a host: a form runs without the pictures its script names.
#pragma once

#include "designer/LocalCreators.h"

namespace designer {

class NoHostFileCache : public HostFileCache {
public:
    std::optional<std::string> GetCachedFile(std::string_view) override { return std::nullopt; }
};

} // namespace designer
