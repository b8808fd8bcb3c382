// One profile file and the number of running instances that use it.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct CQpfSess {
    std::string m_strName;
    uint16_t m_wCount = 0;

    bool operator==(const CQpfSess &) const = default;
};

} // namespace app
