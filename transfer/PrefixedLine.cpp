/*
 * Serves the bytes read earlier before touching the wrapped line, so a transfer sees one unbroken
 * stream; a purge drops both sources.
 */
#include "transfer/PrefixedLine.h"

#include <algorithm>

namespace transfer {

int PrefixedLine::read(uint8_t *buf, size_t max, int timeoutMs)
{
    if (m_first.empty())
        return m_line.read(buf, max, timeoutMs);
    // Returns at once with what is held, even if less than max, rather than waiting on the line
    // for more.
    const size_t n = std::min(max, m_first.size());
    std::copy_n(m_first.begin(), n, buf);
    m_first.erase(m_first.begin(), m_first.begin() + long(n));
    return int(n);
}

void PrefixedLine::purge()
{
    m_first.clear();
    m_line.purge();
}

} // namespace transfer
