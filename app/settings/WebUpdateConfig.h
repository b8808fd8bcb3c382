// The web update's configuration flags (background queries, Internet use) as the user chose
// them on the advanced features sheet, kept in "Frame Info" so that every run hands them to
// its web-update object.
#pragma once

#include <cstdint>

namespace app {
class CSettingsStore;
}

namespace app::ui {

uint32_t StoredWebUpdateConfiguration(const CSettingsStore &store);
void StoreWebUpdateConfiguration(CSettingsStore &store, uint32_t flags);

} // namespace app::ui
