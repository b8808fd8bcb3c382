// The advanced features sheet: three pages of option switches built from the option tables,
// a page of the menu's allowed items, and the advanced values page with the client identifier
// editable. OK writes the switches back into their words and stores the values the sheet keeps
// itself; Cancel changes nothing.
#pragma once

#include "app/settings/CGenTogOpt.h"
#include "app/settings/CItemAllowed.h"
#include "app/settings/CMiscAdvVal.h"
#include "app/settings/CPropertySheet.h"
#include "app/settings/OptionTables.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CQWSInetObj;

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CAdvFeatures : public CPropertySheet {
public:
    // What the sheet reaches outside the application's words; each may be empty.
    struct Links {
        std::vector<CItemAllowed> menuItems;
        // Stores the menu page's values (one per item of menuItems) and reloads the menu.
        std::function<void(const std::vector<int> &allowed)> setAllowedValues;
        // The running web update, asked when needed: it may be made while the sheet is open.
        std::function<CQWSInetObj *()> webUpdate;
    };

    CAdvFeatures(unsigned captionId, COrvexwsAppCore &app, Links links, QWidget *parent, int firstPage);

    CGenTogOpt *menuPage() const { return m_menu.page.get(); }
    CMiscAdvVal &advanced() { return m_advanced; }

    // The menu's records as tree items: each item's last menu text without "&" under the
    // record of its submenu.
    static std::vector<ToggleItem> MenuTreeItems(const std::vector<CItemAllowed> &records);

protected:
    void OnSheetOK() override;

private:
    struct TablePage {
        std::unique_ptr<CGenTogOpt> page;
        std::vector<int> states;
        std::vector<const OptionRow *> rows; // the row each kept item came from
    };

    uint32_t &word(OptionWord w);
    void buildTablePage(int table);
    void applyServiceChannelRule();
    void releaseCommandLineMarks();

    COrvexwsAppCore &m_app;
    Links m_links;
    // The values the sheet keeps for its life.
    uint32_t m_zmodem = 0, m_hostgatePrompt = 0, m_debug = 0, m_webConfig = 0, m_showHidden = 0;
    TablePage m_tables[3];
    TablePage m_menu;
    CMiscAdvVal m_advanced;
    // F 0x1, X 0x8, X 0x2 and X 0x400 when the sheet was built.
    uint32_t m_initialGen, m_initialExt;
};

} // namespace app::ui
