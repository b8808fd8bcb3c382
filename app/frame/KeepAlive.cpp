// The keep-alive clock; see KeepAlive.h.
#include "app/frame/KeepAlive.h"

namespace app::ui {

bool KeepAlive::Check(uint64_t nowMs)
{
    if (m_intervalMs == 0)
        return false;
    if (m_lastTraffic == 0) {
        m_lastTraffic = nowMs;
        return false;
    }
    // With an interval of 60000 and the last traffic at 5000, the first check at 65000 or later
    // reports.
    if (nowMs - m_lastTraffic < m_intervalMs)
        return false;
    m_lastTraffic = nowMs;
    return true;
}

} // namespace app::ui
