// The advanced features sheet; see CAdvFeatures.h.
#include "app/settings/CAdvFeatures.h"

#include "shell/CDebug.h"
#include "shell/COrvexwsAppCore.h"
#include "app/settings/SettingsStrings.h"
#include "app/settings/WebUpdateConfig.h"

#include "platform/resources.h"
#include "session/CQWSWSock.h"
#include "support/CQWSInetObj.h"

namespace app::ui {

namespace {

// Shows the option switches as pages, then carries the user's choices into the application, its
// settings store and the running socket and web update layers. The constructor loads the values
// that have no option word into members, and word() gives table rows one way to reach both those
// members and the application's words. Pages edit only state vectors until OnSheetOK writes them
// back. That write-back must come first there, since the steps after it read the new words and
// compare them with the copies taken at construction.
constexpr uint32_t kNeverUdpWithQWindows = 0x8, kShowNetworkErrors = 0x100;

std::string stripAmpersands(std::string text)
{
    std::erase(text, '&');
    return text;
}

} // namespace

// The comma expression registers the settings strings before the caption is looked up. The two
// initial words are copied here so that OnSheetOK can tell which switches changed while the sheet
// was open.
CAdvFeatures::CAdvFeatures(unsigned captionId, COrvexwsAppCore &app, Links links, QWidget *parent, int firstPage)
    : CPropertySheet((RegisterSettingsStrings(), std::string(platform::resources::text(captionId))), parent),
      m_app(app), m_links(std::move(links)), m_advanced(tpl::kAdvancedValues, true, app),
      m_initialGen(app.m_dwGenOptions), m_initialExt(app.m_dwExtOptions)
{
    CSettingsStore &store = app.m_settings;
    // The stored setting goes into the option word before the pages are built, because
    // buildTablePage reads its switch states from the words.
    app.SetExtOption(kShowNetworkErrors, store.ReadFrameInfoYesNo("Show Windows Network Errors", true));
    m_hostgatePrompt = store.ReadFrameInfoYesNo("Prompt_DWM_Hostgate", true) ? 1 : 0;
    m_zmodem = equalsNoCase(app.m_model.m_ftx.ftxCmd, "ZMODEM") ? 1 : 0;
    // A running web update knows its current configuration; without one the stored configuration
    // is shown.
    const CQWSInetObj *web = m_links.webUpdate ? m_links.webUpdate() : nullptr;
    m_webConfig = web ? web->GetConfiguration() : StoredWebUpdateConfiguration(store);
    m_debug = app.m_model.m_wDebug != 0 ? 1 : 0;
    m_showHidden = app.m_model.m_ftx.showHidden ? 1 : 0;

    for (int table = 1; table <= 3; ++table)
        buildTablePage(table);
    // The page is made while m_menu.states is still empty. The loop below assigns by index, so it
    // relies on the vector holding one entry per menu item by then.
    m_menu.page = std::make_unique<CGenTogOpt>(std::string(platform::resources::text(1503)),
                                               std::string(platform::resources::text(1603)),
                                               MenuTreeItems(m_links.menuItems), m_menu.states);
    for (size_t i = 0; i < m_links.menuItems.size(); ++i)
        m_menu.states[i] = m_links.menuItems[i].allowed;
    AddPage(m_menu.page.get());
    AddPage(&m_advanced);
    SetActivePage(firstPage);
}

// Returns a reference, so the same call serves for reading a switch and for writing it back. O, D,
// F, X and M are the application's live words; the other letters are the sheet's own members,
// which take effect only when OnSheetOK stores them.
uint32_t &CAdvFeatures::word(OptionWord w)
{
    switch (w) {
    case OptionWord::O:
        return m_app.m_dwOptions;
    case OptionWord::D:
        return m_app.m_dwDebugFlags;
    case OptionWord::F:
        return m_app.m_dwGenOptions;
    case OptionWord::X:
        return m_app.m_dwExtOptions;
    case OptionWord::M:
        return m_app.m_dwMMOptions;
    case OptionWord::H:
        return m_showHidden;
    case OptionWord::Z:
        return m_zmodem;
    case OptionWord::P:
        return m_hostgatePrompt;
    case OptionWord::G:
        return m_debug;
    case OptionWord::W:
        // W leaves the switch, so the return below also gives a valid reference for a value that
        // matches no case.
        break;
    }
    return m_webConfig;
}

// Builds the page of one table, numbered from 1 to 3. Rows, items and states are filled in the
// same order, so one index names the same switch in all three, and OnSheetOK depends on that.
void CAdvFeatures::buildTablePage(int table)
{
    TablePage &t = m_tables[table - 1];
    std::vector<ToggleItem> items;
    // A row without its label is left out; the others keep their own rows.
    t.rows = OfferedRows(OptionTable(table), [](unsigned label) { return platform::resources::findText(label); });
    for (const OptionRow *row : t.rows) {
        items.push_back({std::string(platform::resources::text(row->label)), -1});
        t.states.push_back(OptionRowIsOn(*row, word(row->word)) ? 1 : 0);
    }
    // A table with no offered row gets no page. Its page pointer stays null, which OnSheetOK
    // checks for.
    if (items.empty())
        return;
    // The resource ids run on from the first page's: table 1 uses the base id itself and table 3
    // the base plus 2.
    const unsigned caption = ids::kOptionPageCaption - 1 + unsigned(table);
    const unsigned description = ids::kOptionPageDescription - 1 + unsigned(table);
    t.page = std::make_unique<CGenTogOpt>(std::string(platform::resources::text(caption)),
                                          std::string(platform::resources::text(description)), std::move(items),
                                          t.states);
    AddPage(t.page.get());
}

// A record's name is its menu's name, ".", and its own text, which may hold dots itself ("Open
// Profile..."): the parent is the nearest menu before it whose name leads the record's.
std::vector<ToggleItem> CAdvFeatures::MenuTreeItems(const std::vector<CItemAllowed> &records)
{
    std::vector<ToggleItem> items;
    // Exactly one item is pushed per record, so a record's index is also its item's index and can
    // serve as the parent number.
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string &name = records[r].name;
        ToggleItem item{stripAmpersands(name), -1};
        // Searching backwards finds the nearest menu first; for the first record the loop does not
        // run at all. Names are compared with their "&" still in place.
        for (size_t i = r; i-- > 0;) {
            const std::string &menu = records[i].name;
            // Only records with id -1 count as menus. The length test demands at least one
            // character after the dot and keeps the index in the next test within the name. With a
            // menu "File" at index 0, "File.Open Profile..." becomes "Open Profile..." under
            // parent 0.
            if (records[i].id == -1 && name.size() > menu.size() + 1 && name.compare(0, menu.size(), menu) == 0 &&
                name[menu.size()] == '.') {
                item = {stripAmpersands(name.substr(menu.size() + 1)), int(i)};
                break;
            }
        }
        // With no menu found, the item keeps its whole name and parent -1, the top level.
        items.push_back(std::move(item));
    }
    return items;
}

void CAdvFeatures::OnSheetOK()
{
    // A page that was never opened is skipped, so its words stay as they are.
    for (TablePage &t : m_tables)
        if (t.page && t.page->isOpened())
            for (size_t i = 0; i < t.rows.size(); ++i) {
                // The word is fetched anew for each row, so rows that share a word add their
                // changes to one another's.
                uint32_t &w = word(t.rows[i]->word);
                w = WithOptionRow(*t.rows[i], w, t.states[i] != 0);
            }
    // The values go out in the order of menuItems. If the page was never opened, the callback is
    // not run.
    if (m_menu.page->isOpened() && m_links.setAllowedValues)
        m_links.setAllowedValues(m_menu.states);
    theDebug.SyncTraceSwitch();
    releaseCommandLineMarks();
    // The socket layer traces as "Sockets_DBG" now says, not only from the next start.
    session::wsock().SetTraceOn(m_app.IsOptionOn(opt::kSocketsDbg));

    CSettingsStore &store = m_app.m_settings;
    CSettingsModel &model = m_app.m_model;
    store.WriteFrameInfoYesNo("Prompt_DWM_Hostgate", m_hostgatePrompt != 0);
    model.m_ftx.ftxCmd = m_zmodem ? "ZMODEM" : "UDP";
    model.m_ftx.showHidden = m_showHidden != 0;
    StoreWebUpdateConfiguration(store, m_webConfig);
    if (CQWSInetObj *web = m_links.webUpdate ? m_links.webUpdate() : nullptr) {
        web->SetConfiguration(m_webConfig);
        CQWSInetObj::SetDebug(m_app.IsOptionOn(0x8000) != 0);
    }
    // The switch knows only on and off: any nonzero level is shown as on, and on is stored as 3.
    model.m_wDebug = m_debug ? 3 : 0;
    applyServiceChannelRule();
    // The exclusive or leaves only the bits that changed since construction, so the model is told
    // only about a real change.
    if ((m_app.m_dwExtOptions ^ m_initialExt) & ext::kQWindowsPreferred)
        model.SetQWindowsPreferred(m_app.IsExtOptionOn(ext::kQWindowsPreferred), true);
    if ((m_app.m_dwExtOptions ^ m_initialExt) & ext::kMciBadIntervalWarning)
        model.SetMciBadIntervalWarning(m_app.IsExtOptionOn(ext::kMciBadIntervalWarning), true);
    store.WriteFrameInfoYesNo("Show Windows Network Errors", m_app.IsExtOptionOn(kShowNetworkErrors));
    // "MAC_AutoGenerated" may have changed what this machine's identifier is.
    model.ResetClientSerial();
}

// A switch set here outlasts the command line's for it: its mark goes, so that the settings keep
// what the page says (a forced switch the user cleared, a socket library the user changed).
void CAdvFeatures::releaseCommandLineMarks()
{
    for (uint32_t forced : {opt::kExtraInfo, opt::kSocketsDbg})
        if (!m_app.IsOptionOn(forced))
            m_app.m_model.m_dwForcedOptions &= ~forced;
    if ((m_app.m_dwGenOptions ^ m_initialGen) & gen::kUseWinSock32)
        m_app.m_commandLine.m_dwCmdWinsockSet = false;
}

// Settles the conflict of a service channel without TCP while UDP is forbidden. The switch the
// user changed decides which one gives way; if neither changed, both stay as they were.
void CAdvFeatures::applyServiceChannelRule()
{
    if (m_app.IsGenOptionOn(gen::kTcpServiceChannel) || !m_app.IsExtOptionOn(kNeverUdpWithQWindows))
        return;
    // This test comes first, so it wins when both changed: switching TCP off and forbidding UDP in
    // one visit ends with UDP allowed.
    if ((m_app.m_dwGenOptions ^ m_initialGen) & gen::kTcpServiceChannel)
        m_app.SetExtOption(kNeverUdpWithQWindows, false); // the user chose UDP
    else if ((m_app.m_dwExtOptions ^ m_initialExt) & kNeverUdpWithQWindows)
        m_app.SetGenOption(gen::kTcpServiceChannel, true); // the user newly forbade UDP
}

} // namespace app::ui
