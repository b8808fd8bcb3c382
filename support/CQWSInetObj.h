// The web update of a program: fetches the signed update list over HTTPS, shows the products
// that are newer than the installed ones, downloads each chosen one with its own progress box,
// checks it against the list's size and SHA-256, and installs it for this user (or keeps it
// for the package tool). Everything runs on the main thread, driven by the network replies;
// nothing downloaded is ever run.
#pragma once

#include "support/CHostEntry.h"
#include "support/CProduct.h"
#include "support/PostBody.h"
#include "support/QscInetExport.h"
#include "support/WebUpdateSettings.h"
#include "support/WebUpdateUi.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QObject;
namespace platform {
class NamedLock;
}
namespace support::web {
class UpdateList;
class WebSession;
class WebTransfer;
struct TransferResult;
} // namespace support::web

// Removes a downloaded or fetched file of the web update, first offering to keep a copy when
// offerCopy is set and, with the debug switch, asking; true when it is gone or there was none.
QSC_INET_API bool RemoveTempFile(support::web::WebUpdateUi &ui, const std::string &file, bool offerCopy);
// Asks whether to keep a copy of a downloaded file elsewhere and lets the user save one; true
// when a copy was made.
QSC_INET_API bool OfferFileCopy(support::web::WebUpdateUi &ui, const std::string &file);

class QSC_INET_API CQWSInetObj {
public:
    static constexpr uint32_t kConfigBackgroundQuery = 0x1, kConfigInternetAllowed = 0x2;
    // The query result of a query that found another one running.
    static constexpr int kQueryBusy = 3;

    // app: empty for the caller's; version: major*100+minor; baseUrl: empty for the setting or
    // the built-in one. ui: what shows the boxes and dialogs (WebUpdateDialogs.h).
    CQWSInetObj(std::string_view app, uint16_t version, bool debug, std::string_view baseUrl,
                std::unique_ptr<support::web::WebUpdateUi> ui);
    ~CQWSInetObj();
    CQWSInetObj(const CQWSInetObj &) = delete;
    CQWSInetObj &operator=(const CQWSInetObj &) = delete;

    void SetBackGround(bool on) { m_bBackground = on; }
    uint32_t GetConfiguration() const { return m_dwConfig; }
    void SetConfiguration(uint32_t flags) { m_dwConfig = flags; }
    bool WebQueryAuthorized() const { return (m_dwConfig & kConfigBackgroundQuery) != 0; }
    static void SetDebug(bool on) { m_bDebug = on; }
    static bool IsDebugging() { return m_bDebug; }

    // Internet use allowed and no query of this application running in any instance.
    static bool IsWebAvailable(uint32_t flags, std::string_view app = {});
    // The same with this object's flags, and nothing of its own in flight but a background
    // query (which a press joins).
    bool IsWebAvailable() const;

    // The query behind the web-update buttons: shows the searching box and runs WebQuery in
    // the foreground; a background query still running becomes this one. False when an
    // interactive query already runs or Internet use is not allowed, and, after a box that
    // says why, while downloads or posts are in flight.
    bool QueryWeb4Update();
    // Starts a query (in the background unless QueryWeb4Update made it interactive). Its end
    // comes through the event loop; false when another query holds the application's lock
    // (the end still follows, with query result 3), and false with no end while a query, a
    // download or a post is in flight. Without leave to use the Internet nothing is fetched:
    // the products are those of the saved names.
    bool WebQuery();
    // Before the program exits: false when downloads run and the user keeps them going; on
    // true they are cancelled.
    bool Check_B4_Exit();
    // "\n<name>" for each product being downloaded now.
    std::string IsDLoadingAnyProduct() const;

    // The hosts the posts tell of: the one of the highest version, the last used and the most
    // used of the recent connections (any may be null). Copies are kept.
    void SetHostData(const CHostEntry *maxVersion, const CHostEntry *lastUsed, const CHostEntry *mostUsed);
    // The lower of this program's version and the highest-version host's (this program's when
    // no such host is known or its version is 0).
    uint16_t GetMaxVersion() const;

    // The update request's contact data, saved under the application's "User Data" key; a
    // saved value that is not empty replaces the one in contact.
    void LoadUserData(support::web::ContactData &contact) const;
    // What the machine knows of the user (Linux: the account's full name only): the update
    // form starts from it, and a post names it beside a different typed value.
    support::web::ContactData m_defaultContact;
    void SaveUserData(const support::web::ContactData &contact) const;

    const std::vector<std::unique_ptr<CProduct>> &products() const { return m_products; }
    const support::web::WebUpdateSettings &settings() const { return m_settings; }
    // Where a per-user installation goes ($XDG_DATA_HOME/orvexws) and whether the program is
    // one the package tool manages (under /usr); both fixed at construction, tests change them.
    std::filesystem::path m_installRoot;
    bool m_bPackageManaged = false;
    // Runs whenever the update has nothing more in flight (tests and the exit path wait on it).
    std::function<void()> onIdle;
    // Runs when the user changed the configuration in the product dialog (its "notify" check
    // box), so that the owner keeps the choice for later runs.
    std::function<void(uint32_t flags)> onConfigurationChanged;
    // True while a query, a download or a post is in flight, or a downloaded product is
    // being installed.
    bool IsBusy() const;

private:
    void GetUpdateFile();
    bool Need2QueryUpdate(const std::string &url);
    void fetchList(const std::string &url, std::function<void(int code, std::string text)> done);
    void listFetched(int code, std::string text);
    void ProdFromUpdateFile(const support::web::UpdateList *list);
    // With the debug switch: offer a product again whatever is installed or its state.
    void debugQuestions(CProduct &product);
    void OnWebQueryEnd();
    void DoProdUpdate();
    void _DoProdUpdate();
    bool Need2Download(CProduct &product, bool accepted);
    bool Need2Install(CProduct &product, bool ask);
    void UpdateRequest(std::vector<CProduct *> downloads);
    void startDownloads(const std::vector<CProduct *> &downloads);
    void Download_Product(CProduct &product, int offset);
    void OnProdDownload(CProduct &product, const support::web::TransferResult &result);
    bool Install_Product(CProduct &product);
    bool Install_WINDOWS_Product(CProduct &product);
    bool Install_ORVEX_Product(CProduct &product);
    // Removes the product's downloaded file (not while its download runs), offering first to
    // keep a copy.
    void CleanUp(CProduct &product, bool offerCopy = false);
    void Post_Rcode(CProduct &product, int code);
    // The host pairs "Max_ver", "Last Used" and "Most Used" of the hosts held.
    void AddHostsInfo(support::web::FormBody &body) const;
    // "<script>?<recipient>,<subject>_ver(<max>/<own>),orvex": what the script forwards needs
    // no body to be read.
    // subject: the report's subject before the application's name.
    std::string postUrl(std::string_view subject) const;
    // The defaults with the saved values over them.
    support::web::ContactData contactData() const;
    void post(std::string_view subject, const std::string &body, std::function<void(bool delivered)> done);
    std::string requestStamp() const;
    void checkIdle();
    bool transfersInFlight() const;

    std::string m_app;
    uint16_t m_wVersion;
    support::web::WebUpdateSettings m_settings;
    std::unique_ptr<support::web::WebUpdateUi> m_ui;
    std::unique_ptr<support::web::WebSession> m_session;
    // The context of the steps run from the event loop: they go with the object.
    std::unique_ptr<QObject> m_events;
    std::unique_ptr<platform::NamedLock> m_sema;
    std::vector<std::unique_ptr<CProduct>> m_products;
    int m_nQueryResult = 0;
    bool m_bQuerying = false;
    bool m_bQueryRunning = false;
    bool m_bBackground = true;
    uint32_t m_dwConfig = 0;
    std::string m_requestDate;
    std::optional<CHostEntry> m_maxVersionHost, m_lastUsedHost, m_mostUsedHost;
    support::web::ContactData m_contact;
    // The list transfer in flight and the text fetched so far (the main list, then the
    // additional one behind it).
    std::unique_ptr<support::web::WebTransfer> m_listTransfer;
    std::string m_listText;
    std::map<CProduct *, std::unique_ptr<support::web::WebTransfer>> m_downloads;
    std::map<CProduct *, std::unique_ptr<support::web::DownloadBox>> m_boxes;
    std::vector<std::unique_ptr<support::web::WebTransfer>> m_posts;
    // Products whose download has ended and whose questions or installation still run.
    std::set<CProduct *> m_settling;
    static inline bool m_bDebug = false;
};
