// The number of COM ports to explore; see ComsToExplore.h.
#include "app/settings/ComsToExplore.h"

#include "serial/PortSettings.h"
#include "support/RegStore.h"

#include <optional>
#include <string>

namespace app::ui {

namespace {

// Keeps the port count in one registry value and passes it through serial::ComsToExplore both when
// reading and when writing, so both directions obey the same limits.
constexpr const char *kValueName = "Serial COMs To Explore";

std::string settingKey()
{
    std::string key;
    FormSection(key, "General Cfg", ".Default");
    return key;
}

} // namespace

uint32_t GetComsToExplore()
{
    uint32_t value = 0, length = sizeof value;
    std::optional<int64_t> stored;
    // A value of another size counts as missing. The cast through int32_t below makes a stored
    // 0xFFFFFFFF arrive as -1, not as 4294967295.
    if (GetRegistryEntry(settingKey(), kValueName, &value, length) && length == sizeof value)
        stored = int64_t(int32_t(value));
    return serial::ComsToExplore(stored);
}

void SetComsToExplore(uint32_t count)
{
    const uint32_t value = serial::ComsToExplore(int64_t(count));
    SetRegistryEntry(settingKey(), kValueName, &value, sizeof value, REG_DWORD);
}

} // namespace app::ui
