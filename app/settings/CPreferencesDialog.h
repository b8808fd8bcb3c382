// The connection preferences of a session profile: the server (listed and browsed for as in the
// connect dialog, or a modem entry of the phone book), the account and password, the keyboard
// lights, the disconnection behaviour and the host's printer. The profile fills the values, and
// applies what changed after OK (it stores the password only scrambled); the password stays in
// the dialog's field, which never shows it.
#pragma once

#include "connection/ui/CServDlg.h"
#include "session/profile/ProfileEditValues.h"

#include <functional>
#include <optional>
#include <string>

namespace app::ui {

class CPreferencesDialog : public connection::ui::CServDlg {
public:
    // The phone book opened on the book and the entry (none), to choose one; none when the user
    // chose none.
    using PickDialEntry = std::function<std::optional<session::profile::DialEntryChoice>(
        const std::optional<session::profile::DialEntry> &entry, const std::string &phoneBook)>;

    // openPreferences: the preferences sheet on its advanced values page (none: button off);
    // testPrinter: the printer test on the current printer, for Windows-only printing (none:
    // button off); printerSetup: the print set-up, giving the printer chosen (none: button off);
    // pickDialEntry: the phone book (none: button off).
    CPreferencesDialog(const session::profile::PreferenceValues &values, std::string printerName,
                       std::function<void()> openPreferences, QWidget *parent,
                       std::function<void(const std::string &printer)> testPrinter = {},
                       std::function<std::string()> printerSetup = {}, PickDialEntry pickDialEntry = {});

    const session::profile::PreferenceValues &values() const { return m_values; }

    // A field's number: blanks around it allowed, nothing else; empty texts are none.
    static std::optional<long> FieldNumber(const std::string &text);
    // Empty or a number within min..max.
    static bool FieldInRange(const std::string &text, long min, long max);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    uint32_t helpId() const override { return 0x66; }

private:
    // The server list opens: servers are browsed for while it is open.
    void OnServerDropDown();
    void OnServerCloseUp();
    void OnAccountFocus();
    // The server the combo names into the values; false (after the message) for a typed one
    // that is neither listed nor found.
    bool takeServer();
    void OnPhoneBook();
    bool validatePrinterFields();
    void applyAccountRule();
    void applyLightsRule();
    void applyPrinterRule();
    void applyConnectionKindRule();
    void applyPrinterTestRule();
    void enable(std::initializer_list<int> controls, bool on);
    bool checked(int id) const;

    session::profile::PreferenceValues m_values;
    std::string m_printerName;
    std::function<void()> m_openPreferences;
    std::function<void(const std::string &)> m_testPrinter;
    std::function<std::string()> m_printerSetup;
    PickDialEntry m_pickDialEntry;
    // Texts brought back when the account or printer number comes back.
    std::string m_rememberedPassword, m_savedClass, m_savedPageLength, m_savedLineLength;
    // A session on a COM line names no server: its line is shown in the server's place.
    std::string m_comLine;
    // What the server field showed at the opening: left so, the server stays as it was.
    std::string m_openingServerText;
    QObject *m_serverPopup = nullptr; // the window of the server list's items
    bool m_rememberedCaps = false, m_rememberedNum = false;
};

} // namespace app::ui
