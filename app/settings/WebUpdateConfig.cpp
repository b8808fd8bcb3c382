// The web update's stored configuration; see WebUpdateConfig.h.
#include "app/settings/WebUpdateConfig.h"

#include "shell/CSettingsStore.h"

namespace app::ui {

namespace {
constexpr const char *kSection = "Frame Info";
constexpr const char *kKey = "Web Update Configuration";
} // namespace

uint32_t StoredWebUpdateConfiguration(const CSettingsStore &store)
{
    return uint32_t(store.GetProfileIntEx(kSection, kKey, 0, store.m_strCfgIniPath)) & 0x3;
}

void StoreWebUpdateConfiguration(CSettingsStore &store, uint32_t flags)
{
    store.WriteProfileNumber(kSection, kKey, CSettingsStore::NumberForm::Unsigned, flags & 0x3,
                             store.m_strCfgIniWritePath);
}

} // namespace app::ui
