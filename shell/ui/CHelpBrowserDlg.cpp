// The help browser; see CHelpBrowserDlg.h.
#include "shell/ui/CHelpBrowserDlg.h"
#include "shell/ui/WebAddressQuestion.h"

#include "shell/CDebug.h"
#include "shell/CSettingsStore.h"

#include "platform/pathchecks.h"

#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace app::ui {

namespace {

constexpr const char *kPlacementSection = "DWM_HLP_POS";

} // namespace

std::optional<std::filesystem::path> TranslateUrl(std::string text, const HelpFileCache *cache,
                                                  const std::string &hostBase)
{
    if (!cache)
        return std::nullopt;
    if (const std::string folder = cache->folder.string(); !folder.empty())
        if (const size_t at = text.find(folder); at != std::string::npos)
            text.erase(at, std::min(folder.size() + 1, text.size() - at));
    if (!text.starts_with('\\') && !text.starts_with('.')) {
        if (const size_t slash = hostBase.rfind('/'); slash != std::string::npos)
            text.insert(0, hostBase.substr(0, slash + 1));
    }
    std::replace(text.begin(), text.end(), '\\', '/');
    std::filesystem::path local = cache->localName(text);
    std::error_code error;
    if (!std::filesystem::exists(local, error)) {
        if (!cache->fetch(text))
            return std::nullopt;
        local = cache->localName(text);
    }
    return local;
}

CHelpBrowserDlg::CHelpBrowserDlg(const std::filesystem::path &page, CSettingsStore &settings, QWidget *parent,
                                 const HelpFileCache *cache, std::string hostBase, std::filesystem::path helpFolder)
    : QDialog(parent), m_settings(settings), m_cache(cache), m_hostBase(std::move(hostBase)), m_startPage(page),
      m_strCurrent(page)
{
    setObjectName("HelpBrowser");
    setWindowTitle("Help");
    for (const std::filesystem::path &folder : {cache ? cache->folder : std::filesystem::path(), helpFolder,
                                                 page.parent_path()})
        if (std::filesystem::path resolved = platform::ResolvedPath(folder); !folder.empty() && !resolved.empty())
            m_allowed.push_back(std::move(resolved));

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    QAction *back = bar->addAction("Back", m_browser, &QTextBrowser::backward);
    QAction *forward = bar->addAction("Forward", m_browser, &QTextBrowser::forward);
    back->setData(kBack);
    forward->setData(kForward);
    back->setEnabled(false);
    forward->setEnabled(false);
    bar->addAction("Stop")->setData(kStop); // local pages load at once: nothing to stop
    bar->addAction("Refresh", m_browser, &QTextBrowser::reload)->setData(kRefresh);
    bar->addAction("Start Page", this, [this] { showPage(m_startPage); })->setData(kStartPage);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpBrowserDlg::followLink);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
    // A page of the host can name any site under any text: the user is asked, the site shown as
    // the browser will reach it.
    openExternal = [](const QUrl &url) { AskToOpenWebAddress(url.toString(QUrl::FullyEncoded).toStdString()); };
    resize(640, 480);
    restorePlacement();
    if (!page.empty())
        showPage(page);
}

bool CHelpBrowserDlg::isAllowedLocal(const std::filesystem::path &file) const
{
    return std::ranges::any_of(m_allowed,
                               [&file](const std::filesystem::path &folder) { return platform::IsInsideFolder(file, folder); });
}

void CHelpBrowserDlg::showPage(const std::filesystem::path &file)
{
    if (!isAllowedLocal(file)) {
        CDebug::TrzPrintf(theDebug, "\nHelp browser: refused '%s' outside the help folders", file.c_str());
        return;
    }
    m_strCurrent = file;
    m_browser->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void CHelpBrowserDlg::showText(const std::string &text)
{
    m_strCurrent.clear();
    m_browser->setPlainText(QString::fromStdString(text));
}

void CHelpBrowserDlg::followLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") {
        if (openExternal)
            openExternal(url);
        return;
    }
    if (!scheme.isEmpty() && scheme != "file")
        return;
    if (scheme.isEmpty()) {
        if (const auto local = TranslateUrl(url.toString().toStdString(), m_cache, m_hostBase)) {
            showPage(*local);
            return;
        }
        // Not a host file: a page beside the current one.
        showPage(m_strCurrent.parent_path() / url.path().toStdString());
        return;
    }
    showPage(url.toLocalFile().toStdString());
}

void CHelpBrowserDlg::restorePlacement()
{
    // The program's own settings (the registry store).
    const std::string_view file;
    const QRect now = geometry();
    const int top = m_settings.GetProfileIntEx(kPlacementSection, "TOP", now.top(), file);
    const int left = m_settings.GetProfileIntEx(kPlacementSection, "LEFT", now.left(), file);
    const int bottom = m_settings.GetProfileIntEx(kPlacementSection, "BOTTOM", now.bottom() + 1, file);
    const int right = m_settings.GetProfileIntEx(kPlacementSection, "RIGHT", now.right() + 1, file);
    if (right > left && bottom > top)
        setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void CHelpBrowserDlg::reject()
{
    const QRect r = geometry();
    m_settings.WriteProfileIntEx(kPlacementSection, "TOP", uint32_t(r.top()));
    m_settings.WriteProfileIntEx(kPlacementSection, "LEFT", uint32_t(r.left()));
    m_settings.WriteProfileIntEx(kPlacementSection, "BOTTOM", uint32_t(r.bottom() + 1));
    m_settings.WriteProfileIntEx(kPlacementSection, "RIGHT", uint32_t(r.right() + 1));
    QDialog::reject();
}

} // namespace app::ui
