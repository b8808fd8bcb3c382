// The folders page of the preferences sheet: the profile and script folders, the two working
// folders of file transfer with the fixed-folders choice, and the host-file cache's folder and
// switch. A folder that does not exist is created only when the user says so; refused, the old
// folder stays.
#pragma once

#include "app/settings/CPropertySheet.h"

#include <string>

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CPathsDlg : public CPropertyPage {
public:
    explicit CPathsDlg(COrvexwsAppCore &app);

    void OnOK() override;

    static constexpr int kCacheFolder = 1203, kCacheOff = 1237, kDefaultCache = 5059;

    std::string m_strProfiles, m_strScripts, m_strPcFolder, m_strHostFolder;
    int m_nFixedFolders; // 0 current folders, 1 fixed
    std::string m_strCacheFolder;
    bool m_bCacheOff;

    // A folder text cut before its first "*", "@", "#" or "?".
    static std::string CutFolder(std::string text);
    // Accepts an empty text and an existing folder; asks before creating a missing one
    // (message index: 0 profiles, 1 scripts, 3 PC folder).
    static bool CheckFolder(const std::string &folder, unsigned messageIndex);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;

private:
    void enableFixedFolders();
    COrvexwsAppCore &m_app;
    std::string m_strLoadedCacheFolder;
    bool m_bLoadedCacheOff;
};

} // namespace app::ui
