// The folders page; see CPathsDlg.h.
#include "app/settings/CPathsDlg.h"

#include "shell/COrvexwsAppCore.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/settings/SettingsStrings.h"

#include "hostfiles/CDwmCache.h"
#include "platform/resources.h"
#include "support/LibraryBoxes.h"

#include <QRadioButton>

#include <filesystem>
#include <system_error>

namespace app::ui {

namespace {

// These controls are usable only while the fixed folders are chosen; 20022 and 20024 are the PC
// and host folder fields that DoDataExchange binds.
constexpr int kFixedControls[] = {20021, 20022, 20023, 20024};

bool isFolder(const std::string &path)
{
    // With an error code the check cannot throw on a file system error: a path that cannot be
    // examined just counts as no folder.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

// The comma expression registers the settings strings before the base class is built from the page
// template.
CPathsDlg::CPathsDlg(COrvexwsAppCore &app) : CPropertyPage((RegisterSettingsStrings(), tpl::kFoldersPage)), m_app(app)
{
    m_strProfiles = CutFolder(app.m_settings.m_strQpfPath);
    m_strScripts = CutFolder(app.m_settings.m_strScrPath);
    m_strPcFolder = CutFolder(app.m_model.m_ftx.dosWd);
    m_strHostFolder = CutFolder(app.m_model.m_ftx.orvexWd);
    m_nFixedFolders = app.IsGenOptionOn(gen::kFixedXferPaths) ? 1 : 0;
    const remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
    // The second copy of the cache values stays as loaded, so that OnOK can tell whether the user
    // changed them.
    m_strCacheFolder = m_strLoadedCacheFolder = cache.folder.string();
    m_bCacheOff = m_bLoadedCacheOff = cache.disabled;
}

std::string CPathsDlg::CutFolder(std::string text)
{
    const size_t cut = text.find_first_of("*@#?");
    if (cut != std::string::npos)
        text.resize(cut);
    return text;
}

bool CPathsDlg::CheckFolder(const std::string &folder, unsigned messageIndex)
{
    if (folder.empty())
        return true;
    std::string bare = folder;
    // Trailing slashes go, but the size test keeps the root: "/a/b//" becomes "/a/b", while "/"
    // stays "/".
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    if (isFolder(bare))
        return true;
    // The index is an offset from the first message id, so the callers' 0, 1 and 3 must match the
    // order of the message texts.
    const std::string question = fillText(platform::resources::text(ids::kFolderMissing + messageIndex), {bare}) +
                                 "\n" + std::string(platform::resources::text(ids::kFolderCreate));
    if (QWSMessageBox(question, msgbox::kYesNo) != msgbox::kIdYes)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(bare, ec);
    // The folder itself decides, not the error code, so a creation that failed makes the caller
    // keep its old setting.
    return isFolder(bare);
}

bool CPathsDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    enableFixedFolders();
    return true;
}

void CPathsDlg::DoDataExchange(DataExchange &dx)
{
    DDX_Text(dx, 20015, m_strProfiles);
    DDX_Text(dx, 20017, m_strScripts);
    DDX_Text(dx, 20022, m_strPcFolder);
    DDX_Text(dx, 20024, m_strHostFolder);
    DDX_Radio(dx, 20019, m_nFixedFolders);
    DDX_Text(dx, kCacheFolder, m_strCacheFolder);
    DDX_Check(dx, kCacheOff, m_bCacheOff);
}

void CPathsDlg::OnCommand(int id)
{
    if (id == 20019 || id == 20020)
        enableFixedFolders();
    else if (id == kDefaultCache)
        SetDlgItemText(kCacheFolder, remotegui::CacheConfig::DefaultFolder().string());
}

void CPathsDlg::enableFixedFolders()
{
    // If the radio button is missing, the fixed-folder controls are disabled.
    const auto *fixed = item<QRadioButton>(20020);
    for (int id : kFixedControls)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(fixed && fixed->isChecked());
}

void CPathsDlg::OnOK()
{
    // The fields accept free typing, so the texts are cut again here, before they are checked and
    // stored.
    m_strProfiles = CutFolder(m_strProfiles);
    m_strScripts = CutFolder(m_strScripts);
    m_strPcFolder = CutFolder(m_strPcFolder);
    m_strHostFolder = CutFolder(m_strHostFolder);
    // Each folder is judged alone: a refused one leaves its old setting in place while the others
    // are still stored.
    if (CheckFolder(m_strProfiles, 0))
        m_app.m_settings.m_strQpfPath = m_strProfiles;
    if (CheckFolder(m_strScripts, 1))
        m_app.m_settings.m_strScrPath = m_strScripts;
    if (CheckFolder(m_strPcFolder, 3))
        m_app.m_model.m_ftx.dosWd = m_strPcFolder;
    // The host folder is stored without CheckFolder, which can only look at folders on this
    // machine.
    m_app.m_model.m_ftx.orvexWd = m_strHostFolder;
    m_app.SetGenOption(gen::kFixedXferPaths, m_nFixedFolders == 1);
    // The cache configuration is loaded afresh and applied only when its folder or switch differs
    // from what the constructor found.
    if (m_strCacheFolder != m_strLoadedCacheFolder || m_bCacheOff != m_bLoadedCacheOff) {
        // A folder outside the user's own data folder is refused and the old one stays.
        remotegui::CacheConfig cache = remotegui::CacheConfig::Load();
        cache.Apply(m_strCacheFolder, m_bCacheOff);
    }
}

} // namespace app::ui
