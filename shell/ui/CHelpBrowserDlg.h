// The help browser of host forms: a local HTML page in a text browser with back, forward,
// stop, refresh and start-page buttons. Only local pages show in it: a page of the host lives
// in the host-file cache, and every link the user follows in it is turned into the cached copy
// of the host file it names (fetched on first use). Web links open in the desktop's browser after
// the same question as a host program's web address; a file outside the cache and the help folder is refused. The window keeps its place
// between uses (settings section "DWM_HLP_POS").
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTextBrowser;
class QUrl;

namespace app {
class CSettingsStore;
}

namespace app::ui {

// What the dialog needs of the remote GUI's host-file cache.
struct HelpFileCache {
    std::filesystem::path folder;
    // The local file that holds (or will hold) the host file.
    std::function<std::filesystem::path(const std::string &hostPath)> localName;
    // Copies the host file into the cache; false when it cannot.
    std::function<bool(const std::string &hostPath)> fetch;
};

// The cached local file of the host file a link names, relative to the first page's host path
// unless it starts with "\" or "."; none without a cache or when the fetch fails.
std::optional<std::filesystem::path> TranslateUrl(std::string text, const HelpFileCache *cache,
                                                  const std::string &hostBase);

class CHelpBrowserDlg : public QDialog {
public:
    static constexpr int kBack = 35002, kForward = 35003, kStop = 35004, kRefresh = 35005, kStartPage = 35006;

    // page: the local file to show first (none: an empty window); hostBase: the host path of
    // that page (empty for a page of the PC); helpFolder: the folder of the program's own help
    // pages.
    CHelpBrowserDlg(const std::filesystem::path &page, CSettingsStore &settings, QWidget *parent = nullptr,
                    const HelpFileCache *cache = nullptr, std::string hostBase = {},
                    std::filesystem::path helpFolder = {});

    QTextBrowser *browser() const { return m_browser; }
    // Follows a link as a click on it does; what was shown or opened.
    void followLink(const QUrl &url);
    // A plain text in place of a page (why a page cannot be shown).
    void showText(const std::string &text);
    // Opens web links: the question, then the desktop's browser, unless replaced.
    std::function<void(const QUrl &)> openExternal;
    bool isAllowedLocal(const std::filesystem::path &file) const;

    void reject() override;

private:
    void showPage(const std::filesystem::path &file);
    void restorePlacement();

    CSettingsStore &m_settings;
    const HelpFileCache *m_cache;
    std::string m_hostBase;
    std::filesystem::path m_startPage, m_strCurrent;
    std::vector<std::filesystem::path> m_allowed;
    QTextBrowser *m_browser = nullptr;
};

} // namespace app::ui
