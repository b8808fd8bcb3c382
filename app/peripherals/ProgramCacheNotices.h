// What the host-file cache of the program's own fetches (print commands, picture windows)
// tells: messages in the program's box, lines in the trace file.
#pragma once

#include "hostfiles/CDwmCache.h"

namespace app::ui {

class ProgramCacheNotices final : public remotegui::CacheNotices {
public:
    void ShowMessage(const std::string &text) override;
    bool TraceOn() const override;
    void Trace(std::string_view text) override;
};

} // namespace app::ui
