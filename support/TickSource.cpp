// The library's clock; see TickSource.h.
#include "support/TickSource.h"

#include <atomic>
#include <chrono>

namespace support {
namespace {

class SteadyTicks final : public TickSource {
public:
    uint64_t nowMs() const override
    {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

const SteadyTicks g_steady;
std::atomic<TickSource *> g_source{nullptr};

} // namespace

TickSource *SetTickSource(TickSource *source)
{
    return g_source.exchange(source);
}

uint64_t TickCount()
{
    const TickSource *source = g_source.load();
    return (source ? source : &g_steady)->nowMs();
}

} // namespace support
