// The administrator's switch per menu item: every item of the frame's menu has a record named
// by its path of menu texts, kept as "ON"/"OFF" in the settings section "Menu"; a disallowed
// item (or one below a disallowed submenu) is greyed wherever it shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QMenuBar;

namespace app::ui {

struct CItemAllowed {
    int id = 0;       // -1 for an item that opens a submenu
    int allowed = 1;  // 1 allowed, 0 not
    std::string name; // "File.On &Exit.&Save the Profile"
};

class AllowedItems {
public:
    // Whether the "Menu" key of an item name says it is on (missing: on).
    using IsOn = std::function<bool(std::string_view name)>;
    using SetOn = std::function<void(std::string_view name, bool on)>;

    // Mode 0 of the walk: records built again from the menu bar; disallowed items greyed. The
    // window menu (top-level position windowMenu) is left out.
    void Collect(QMenuBar &bar, const IsOn &isOn, int windowMenu);
    // Mode 1: every record's value written back.
    void Save(const SetOn &setOn) const;

    // The value of the first record with the id; for ids 0 and -1, of the first one with that
    // id and the name (without case). 1 when none matches.
    int IsItemAllowed(int id, std::string_view name = {}) const;
    const std::vector<CItemAllowed> &records() const { return m_records; }

private:
    void walk(QMenu &menu, const std::string &parent, bool parentDisabled, const IsOn &isOn);
    std::vector<CItemAllowed> m_records;
};

} // namespace app::ui
