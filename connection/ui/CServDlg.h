// Choosing a host server: the server list kept fresh by browsing the local networks, or a
// typed connection text; and the connect dialog built on it, whose choice the session cycle
// takes into the profile.
#pragma once

#include "shell/ui/CGeneralDlg.h"
#include "connection/CServers.h"
#include "connection/FoundServer.h"
#include "connection/SessionCycle.h"
#include "session/profile/CProfile.h"
#include "support/CHostEntry.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace connection::ui {

class CServerComboBox;

class CServDlg : public app::ui::CGeneralDlg {
public:
    static constexpr int kRefresh = 6, kAutoBrowse = 1241, kComSettings = 5058, kClassicPort = 1039,
                         kQWindowsPort = 1040;
    // Option bits: the list shows addresses, versions; the second word keeps the browsing.
    static constexpr uint32_t kShowAddressOption = 16, kShowVersionOption = 0x2000000, kAutoBrowseExt = 0x10;

    // The current server is the profile's.
    CServDlg(unsigned templateId, int comboId, const session::profile::CProfile &profile, QWidget *parent);
    // The current server and its account as a dialog of the profile's values gives them.
    CServDlg(unsigned templateId, int comboId, const connection::FoundServer &current, std::string account,
             std::span<const app::ui::HelpPair> helpIds, QWidget *parent);
    ~CServDlg() override;

    bool SelectCurrentServer(bool bSelectFirst, bool bSearch, bool bWithAccount);
    bool GetSelectedServer(bool bUseText, bool bSearch);
    bool ParseTyped(const std::string &text, bool bSearch);
    // The field changed: "COM Settings..." follows whether its text names a COM port.
    void OnTextChanged(const QString &text);
    void RefreshList(bool bAll);
    void OnRefresh();
    void OnServerBrowse(int wParam);

    CServerComboBox &list() const { return *m_list; }
    connection::CServers &poller() const { return *m_poller; }
    const connection::FoundServer &selected() const { return m_server; }
    const std::string &account() const { return m_account; }
    bool typed() const { return m_bTyped; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The focus came to the server list (true) or left it.
    virtual void OnServerFocus(bool in) { (void)in; }
    uint16_t defaultPort() const;
    bool itemSelected() const;
    // The typed server is neither listed nor found: the message, and the list to type again.
    void RefuseServer(const std::string &typed);

    int m_comboId;
    connection::FoundServer m_server;
    std::string m_account;
    std::string m_password; // as typed; only the profile stores it, in its stored form
    bool m_bTyped = false;
    bool m_bAutoBrowse = false;
    std::string m_typedText;
    // The COM port the field's text names as it is typed (0: none), whose settings can be set
    // before the line opens.
    uint16_t m_namedComPort = 0;
    std::unique_ptr<connection::CServers> m_poller;
    CServerComboBox *m_list = nullptr;
};

class CConnectDialog : public CServDlg {
public:
    static constexpr unsigned kTemplate = 104;
    static constexpr int kServerCombo = 1026, kRecent = 5059, kShowRecent = 1242;

    CConnectDialog(const session::profile::CProfile &profile, QWidget *parent = nullptr);

    // What the cycle takes into the profile after IDOK.
    connection::ConnectChoice choice() const;
    bool Validate();
    // The recent-connections list; a host picked there ends the dialog with it.
    void OnRecent();
    static connection::ConnectChoice recentChoice(const CHostEntry &host);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    void OnServerFocus(bool in) override;
    uint32_t helpId() const override { return 104; }

private:
    std::optional<CHostEntry> m_recent;
};

} // namespace connection::ui
