// The web-update flow; see CQWSInetObj.h.
#include "support/CQWSInetObj.h"

#include "platform/message.h"
#include "platform/namedlock.h"
#include "platform/paths.h"
#include "support/AppName.h"
#include "support/DbgTrace.h"
#include "support/FirstInstance.h"
#include "support/KbdLayout.h"
#include "support/LibraryBoxes.h"
#include "support/LinuxFacts.h"
#include "support/MachineId.h"
#include "support/RegStore.h"
#include "support/StrPrintf.h"
#include "support/SupportStrings.h"
#include "support/UpdateArchive.h"
#include "support/UpdateList.h"
#include "support/UpdateSignature.h"
#include "support/WebTransfer.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace web = support::web;
namespace strings = support::strings;

namespace {

// The cap applies to each fetched list separately: the main list and the additional one may each
// be up to 1,048,576 bytes, so the merged text can be nearly twice that.
constexpr uint64_t kMaxListBytes = 1 << 20;
constexpr uint64_t kMaxSignatureBytes = 1024;
// Taking the semaphore happens on the caller's thread, so the wait is kept to 10 ms and a taken
// semaphore is reported as busy instead of being waited out.
constexpr auto kSemaphoreWait = std::chrono::milliseconds(10);
constexpr unsigned kIconExclamation = 0x30, kIconStop = 0x10;

// One name per application. The constructor and the static IsWebAvailable must both build it here,
// otherwise the probe would test a different lock from the one a query holds.
std::string semaphoreName(std::string_view app)
{
    return std::string(app) + "_WININET_SEMA";
}

std::filesystem::path defaultInstallRoot() { return platform::paths::userDataDir(); }

// "%d-%m-%Y - %H:%M" of now, local time: the date of a request.
std::string requestDate()
{
    const time_t now = time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%d-%m-%Y - %H:%M", &tm);
    return buf;
}

// The machine's description in one field: its lines joined by "," and "=" made ":", so that
// nothing in it reads as another field.
void addMachineInfo(web::FormBody &body)
{
    std::string info;
    GetMachineInfo(info);
    std::replace(info.begin(), info.end(), '=', ':');
    std::replace(info.begin(), info.end(), '\n', ',');
    body.AddField("Machine Info", info);
}

// False for an empty name, a missing path, a directory and a file of zero bytes. The error_code
// overloads report a failed lookup without throwing.
bool fileHasData(const std::string &file)
{
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0;
}

} // namespace

// Members are initialized in the order the class declares them, not in the order written here.
// m_settings and m_sema read m_app, and m_session reads m_settings.caFile, so m_app must stay
// declared before m_settings, and m_settings before m_session.
CQWSInetObj::CQWSInetObj(std::string_view app, uint16_t version, bool debug, std::string_view baseUrl,
                         std::unique_ptr<web::WebUpdateUi> ui)
    : m_installRoot(defaultInstallRoot()),
      m_app(support::appNameOr(app)),
      m_wVersion(version),
      m_settings(web::WebUpdateSettings::Load(m_app, baseUrl)),
      m_ui(std::move(ui)),
      m_session(web::OpenWebSession(m_settings.caFile)),
      m_events(std::make_unique<QObject>()),
      m_sema(std::make_unique<platform::NamedLock>(semaphoreName(m_app)))
{
    m_defaultContact.name = support::linux_facts::userFullName();
    m_bDebug = debug;
    // /usr/local is the administrator's own, not the package tool's.
    const std::string program = platform::paths::programDir().string();
    // For example, "/usr/bin" and "/usr/lib/x" count as package managed, while "/usr/local/bin"
    // and "/opt/x" do not. Install_WINDOWS_Product then keeps the download for the user instead of
    // staging it.
    m_bPackageManaged = program.rfind("/usr/", 0) == 0 && program.rfind("/usr/local/", 0) != 0;
}

CQWSInetObj::~CQWSInetObj()
{
    // Cleared first, so that nothing which ends during the teardown can call back into the owner.
    onIdle = nullptr;
    // Running transfers go first: they remove what they had written.
    m_downloads.clear();
    m_posts.clear();
    // The products go last, after everything that holds a pointer to one of them is gone; saving
    // them here keeps their state for the next run.
    m_listTransfer.reset();
    for (const auto &p : m_products)
        p->SaveProduct();
}

// A probe only: it takes the semaphore and gives it straight back. The answer can be out of date a
// moment later, which is why WebQuery takes the lock itself and handles a refusal. An exception
// from the lock counts as not available.
bool CQWSInetObj::IsWebAvailable(uint32_t flags, std::string_view app)
{
    if (!(flags & kConfigInternetAllowed))
        return false;
    try {
        platform::NamedLock lock(semaphoreName(support::appNameOr(app)));
        if (!lock.lockFor(kSemaphoreWait))
            return false;
        lock.unlock();
        return true;
    } catch (const std::exception &e) {
        DbgTracer("IsWebAvailable: %s", e.what());
        return false;
    }
}

bool CQWSInetObj::IsWebAvailable() const
{
    // m_bQuerying marks a query the user is waiting for, m_bQueryRunning a query of either kind.
    // Only the first blocks another press.
    if (m_bQuerying || transfersInFlight())
        return false;
    // A background query of this object holds the semaphore; a press joins it.
    return m_bQueryRunning ? (m_dwConfig & kConfigInternetAllowed) != 0 : IsWebAvailable(m_dwConfig, m_app);
}

bool CQWSInetObj::IsBusy() const
{
    return m_bQueryRunning || transfersInFlight();
}

// m_settling covers the stretch after a transfer has left m_downloads but while OnProdDownload is
// still asking questions or installing. Without it the object would look idle there and a query
// could free the product in use.
bool CQWSInetObj::transfersInFlight() const
{
    return !m_downloads.empty() || !m_posts.empty() || !m_settling.empty();
}

// True means that the user's query is under way or has joined a running one, not that a list was
// obtained. The outcome is shown later, through OnWebQueryEnd.
bool CQWSInetObj::QueryWeb4Update()
{
    if (m_bQuerying || !(m_dwConfig & kConfigInternetAllowed))
        return false;
    if (transfersInFlight()) {
        // A new list would replace the products still in flight: the user is told why not.
        m_ui->Ask(strings::text(strings::kUpdateBusy, {IsDLoadingAnyProduct()}), msgbox::kOk | kIconExclamation);
        return false;
    }
    m_bQuerying = true;
    m_ui->ShowSearching(true);
    // Must be set before WebQuery, because GetUpdateFile reads it to decide whether the 24-hour
    // limit applies. A background query already running also reads it again when it ends, and so
    // behaves as the user's from here on.
    m_bBackground = false;
    // A background query still running becomes the user's: its end shows what it found.
    if (!m_bQueryRunning)
        WebQuery();
    return true;
}

// False has two meanings: the object was busy and nothing was started, or the semaphore was taken.
// In the second case OnWebQueryEnd still follows from the event loop and clears the running state.
bool CQWSInetObj::WebQuery()
{
    // A new list would replace the products whose downloads and posts are still in flight.
    if (IsBusy())
        return false;
    m_bQueryRunning = true;
    if (!m_sema->lockFor(kSemaphoreWait)) {
        // Another instance is querying: this query ends at once, so the web update stays usable.
        m_nQueryResult = kQueryBusy;
        // The zero timer lets the caller return before the end is handled. With m_events as its
        // context, the call is dropped if this object is destroyed first.
        QTimer::singleShot(0, m_events.get(), [this] { OnWebQueryEnd(); });
        return false;
    }
    GetUpdateFile();
    return true;
}

// Reached only for background queries, since GetUpdateFile tests m_bBackground first; a query the
// user asked for is not held back by the time of the last one.
bool CQWSInetObj::Need2QueryUpdate(const std::string &url)
{
    if (m_bBackground && !(m_dwConfig & kConfigBackgroundQuery))
        return false;
    time_t last = 0;
    if (!GetUpdatesTime(url, last, m_app))
        return true;
    // Whole hours, rounded down: 86,399 seconds give 23 and the list is still recent, 86,400 give
    // 24 and it is fetched again. A recent list is fetched anyway only if a debug run's question
    // is answered with yes.
    const long long hours = (long long)(time(nullptr) - last) / 3600;
    if (hours >= 24)
        return true;
    return m_bDebug && m_ui->Ask(strings::text(strings::kLastWebQuery, {std::to_string(hours)}),
                                 msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes;
}

// The order of the questions matters. Setting the installed version to 0 can make IsNewer true,
// and the third question can set m_bCountryOk; the last question, about a product of the host's
// platform, depends on both.
void CQWSInetObj::debugQuestions(CProduct &p)
{
    if (p.m_version != 0 && !p.IsNewer() &&
        m_ui->Ask(StrPrintf("%s- (Last=%u, Curr=%u)\nSimulate CurrVer=0 ?", p.m_name.c_str(), p.m_version,
                            p.m_installed),
                  msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes)
        p.m_installed = 0;
    // The status indexes kStatusNames directly, so it must be one of the six enumerators, 0 to 5.
    if (p.m_status != CProduct::kPrompt &&
        m_ui->Ask(StrPrintf("%s- UpgrStatus=%s-> prompt user again anyway ?", p.m_name.c_str(),
                            CProduct::kStatusNames[p.m_status]),
                  msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes)
        p.m_status = CProduct::kPrompt;
    // Worked out after the previous question, which may have turned Refused back into Prompt; a
    // version that stays refused starts out unselected.
    p.m_bSelected = p.m_status != CProduct::kRefused;
    if (!p.m_bCountryOk) {
        std::string kbd;
        GetKbd(&kbd);
        if (m_ui->Ask(StrPrintf("(%s)\nCurrent kbd='%s': prod country is '%s'->%s.%s", p.m_name.c_str(), kbd.c_str(),
                                p.m_country.c_str(), "NO", "\nOk to allow to update it ?"),
                      msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes)
            p.m_bCountryOk = true;
    }
    // A host product is offered and downloaded then, never installed here.
    if (p.m_platform != CProduct::kWindows && p.IsNewer() && p.m_bCountryOk &&
        m_ui->Ask(StrPrintf("%s is a '%s' %s\n%s", p.m_name.c_str(), p.GetProdType(),
                            "product (and cannot be automatically installed)", "OK to allow download it anyway ?"),
                  msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes)
        p.m_bOtherPlatformAllowed = true;
}

// Starts the fetch, or skips it when leave is missing or the last list is recent enough. On either
// way the end arrives asynchronously and leads to ProdFromUpdateFile and then OnWebQueryEnd, which
// releases the semaphore.
void CQWSInetObj::GetUpdateFile()
{
    const std::string url = m_settings.baseUrl + "update.txt";
    m_nQueryResult = 0;
    // Without the user's leave nothing is asked of the server, in the background or not.
    if (!(m_dwConfig & kConfigInternetAllowed) || (m_bBackground && !Need2QueryUpdate(url))) {
        QTimer::singleShot(0, m_events.get(), [this] {
            // The user asked meanwhile (QueryWeb4Update): the list is fetched after all.
            if (!m_bBackground && (m_dwConfig & kConfigInternetAllowed)) {
                // This cannot go round in circles: m_bBackground is now false and the user's leave
                // was just checked, so the second call passes the test above and goes on to the
                // fetch.
                GetUpdateFile();
                return;
            }
            // The products are rebuilt from the registry alone. m_nQueryResult stays 0, so a
            // skipped query is not treated as a failed one and stored downloads can still be
            // resumed or installed.
            ProdFromUpdateFile(nullptr);
            OnWebQueryEnd();
        });
        return;
    }
    fetchList(url, [this, url](int code, std::string text) {
        if (code != web::kTransferOk) {
            listFetched(code, {});
            return;
        }
        // Kept in a member because the text must outlast this callback while an additional list is
        // fetched and appended to it.
        m_listText = std::move(text);
        // Only the main list is asked for an additional address, and only after its signature was
        // verified. An address named inside the additional list is not followed.
        const std::string additional = web::UpdateList(m_listText).AdditionalListUrl();
        if (additional.empty()) {
            // The time is stored only once the main list has passed its checks. After a failure
            // the old time stands, so the next background query is not put off for a day.
            SetUpdatesTime(url, m_app);
            listFetched(web::kTransferOk, m_listText);
            return;
        }
        fetchList(additional, [this, url, additional](int code2, std::string more) {
            // An additional list that fails its checks is left out; the main one stands.
            if (code2 == web::kTransferOk)
                m_listText += "\r\n\r\n*********************** Merging with '" + additional +
                              "' file ***********************\r\n\r\n" + more;
            else
                DbgTracer("web update: additional list %s left out (%d)", additional.c_str(), code2);
            SetUpdatesTime(url, m_app);
            listFetched(web::kTransferOk, m_listText);
        });
    });
}

// Fetches the list, then its signature from the same address with ".sig" added. done receives
// kTransferOk together with the text only if the signature verifies; on a failed transfer or a bad
// signature it receives the error code and an empty text, so unverified text goes no further.
void CQWSInetObj::fetchList(const std::string &url, std::function<void(int code, std::string text)> done)
{
    m_listTransfer = m_session->GetToMemory(
        url, kMaxListBytes, [this, url, done](const web::TransferResult &r) {
            if (r.code != web::kTransferOk) {
                DbgTracer("web update: %s: %s", url.c_str(), r.message.c_str());
                done(r.code, {});
                return;
            }
            // The body is copied out first, because the assignment below replaces the transfer
            // that holds it. From then on m_listTransfer is the signature's transfer.
            std::string text = m_listTransfer->body().toStdString();
            m_listTransfer = m_session->GetToMemory(
                url + ".sig", kMaxSignatureBytes,
                [this, url, text = std::move(text), done](const web::TransferResult &s) {
                    if (s.code != web::kTransferOk) {
                        DbgTracer("web update: %s.sig: %s", url.c_str(), s.message.c_str());
                        done(s.code, {});
                        return;
                    }
                    std::string why;
                    if (!web::VerifyEd25519(text, m_listTransfer->body().toStdString(), m_settings.publicKey, why)) {
                        DbgTracer("web update: %s refused: %s", url.c_str(), why.c_str());
                        done(web::kBadSignature, {});
                        return;
                    }
                    done(web::kTransferOk, text);
                });
        });
}

// Takes the text by value, so that the list built on it stays valid throughout ProdFromUpdateFile
// although m_listText is cleared afterwards.
void CQWSInetObj::listFetched(int code, std::string text)
{
    m_nQueryResult = code;
    if (code == web::kTransferOk) {
        const web::UpdateList list(text);
        ProdFromUpdateFile(&list);
    } else {
        ProdFromUpdateFile(nullptr);
    }
    m_listText.clear();
    // This runs inside the callback of m_listTransfer, so releasing the transfer and ending the
    // query wait for the event loop.
    QTimer::singleShot(0, m_events.get(), [this] {
        m_listTransfer.reset();
        OnWebQueryEnd();
    });
}

// Rebuilds m_products. With a list, the list's names are used and stored as Product1, Product2 and
// so on; with null, the names stored earlier are read back. It frees the old products, so it must
// not run while a download, a box or a pending post callback still points to one.
void CQWSInetObj::ProdFromUpdateFile(const web::UpdateList *list)
{
    std::vector<std::string> names;
    std::string key;
    FormSection(key, "Updates", m_app);
    if (list) {
        names = list->ProductNames(m_app);
        for (size_t i = 0; i < names.size(); ++i)
            web::WriteUpdatesText(m_app, "Product" + std::to_string(i + 1), names[i]);
        // Removes leftovers of a longer earlier list: if five names were stored and the new list
        // has three, Product4 and Product5 go. Otherwise a later run without a list would read
        // them back, since reading stops only at the first empty name.
        for (size_t i = names.size() + 1; !web::ReadUpdatesText(m_app, "Product" + std::to_string(i)).empty(); ++i)
            RemoveRegistryValue(key, ("Product" + std::to_string(i)).c_str());
    } else {
        for (size_t i = 1;; ++i) {
            std::string name = web::ReadUpdatesText(m_app, "Product" + std::to_string(i));
            if (name.empty())
                break;
            names.push_back(std::move(name));
        }
    }
    // Saved before the old objects are freed, because the new ones load their state from the
    // registry; a status changed only in memory would be lost.
    for (const auto &p : m_products)
        p->SaveProduct();
    m_products.clear();
    for (const std::string &name : names) {
        auto product = std::make_unique<CProduct>(m_app, name, list);
        if (m_bDebug)
            debugQuestions(*product);
        // Two products may name files of one name: each gets a file of its own.
        for (int n = 2; !product->m_localFile.empty(); ++n) {
            bool taken = false;
            for (const auto &p : m_products)
                taken = taken || p->m_localFile == product->m_localFile;
            if (!taken)
                break;
            product->m_localFile = product->m_localFile + "-" + std::to_string(n);
        }
        m_products.push_back(std::move(product));
    }
    // Results an earlier run could not deliver are posted again once all products exist. These
    // posts keep the object busy until they finish.
    for (const auto &p : m_products)
        if (int code = 0; p->LoadDLoadData(code))
            Post_Rcode(*p, code);
}

void CQWSInetObj::OnWebQueryEnd()
{
    m_bQuerying = false;
    m_ui->ShowSearching(false);
    DoProdUpdate();
}

// The semaphore and m_bQueryRunning are held until the dialogs of _DoProdUpdate are over. Those
// dialogs run the event loop, and a query started from there would replace the products being
// shown.
void CQWSInetObj::DoProdUpdate()
{
    _DoProdUpdate();
    m_sema->unlock();
    m_bQueryRunning = false;
    checkIdle();
}

void CQWSInetObj::_DoProdUpdate()
{
    if (m_bBackground && m_nQueryResult != 0)
        return; // a failed background query shows nothing
    int accepted = msgbox::kIdCancel;
    bool nothingDone = true;
    // Decided here, not when the list came: the user may have asked while it was coming.
    const bool somethingToShow = std::ranges::any_of(m_products, [this](const auto &p) {
        return p->IsProductAvailable() && (!m_bBackground || p->m_status == CProduct::kPrompt);
    });
    if (somethingToShow) {
        std::vector<CProduct *> offered;
        for (const auto &p : m_products)
            if (p->IsProductAvailable())
                offered.push_back(p.get());
        // The dialog may change the configuration through the reference it is given; the owner is
        // told only if the value really differs.
        const uint32_t before = m_dwConfig;
        accepted = m_ui->ChooseProducts(offered, m_dwConfig);
        if (m_dwConfig != before && onConfigurationChanged)
            onConfigurationChanged(m_dwConfig);
        nothingDone = false;
    }
    std::vector<CProduct *> downloads;
    // Each product takes one branch: download, install, or refusal if it was offered but not
    // chosen. Need2Download and Need2Install are not plain tests: they may ask the user, change
    // the status and remove the local file, so their order and number of calls matter.
    for (const auto &p : m_products) {
        if (Need2Download(*p, accepted == msgbox::kIdOk)) {
            nothingDone = false;
            downloads.push_back(p.get());
        } else if (Need2Install(*p, true)) {
            nothingDone = false;
            // Install_Product calls Need2Install again, but m_bAskedInstall keeps the question
            // from appearing twice. After a successful installation the remaining products are
            // left for a later query, while downloads already collected still start.
            if (Install_Product(*p))
                break;
        } else if (p->IsProductAvailable() && !(accepted == msgbox::kIdOk && p->m_bSelected)) {
            p->UserRefused();
        }
    }
    // Started after the loop, so that one request form and one report cover all the downloads.
    if (!downloads.empty())
        UpdateRequest(std::move(downloads));
    if (nothingDone && !m_bBackground)
        m_ui->Ask(strings::text(m_nQueryResult != 0 ? strings::kWebQueryFailed : strings::kNoNewVersions),
                  msgbox::kOk);
}

bool CQWSInetObj::Need2Download(CProduct &p, bool accepted)
{
    if (!p.IsProductAvailable()) {
        // A product that is no longer available loses any old status, including Refused, so it is
        // offered afresh if it becomes available again.
        p.PromptUser();
        return false;
    }
    if (accepted && p.m_bSelected)
        return true;
    // Without the user's choice only an interrupted download goes on, and only after a question. A
    // no sets the status to Refused, so a product that is still Downloading with m_bAskedResume
    // set was answered with yes.
    if (p.m_status != CProduct::kDownloading)
        return false;
    if (p.m_bAskedResume)
        return true;
    p.m_bAskedResume = true;
    if (m_ui->Ask(strings::text(strings::kResumeDownload, {p.VersionText(), p.m_name}),
                  msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes)
        return true;
    CleanUp(p);
    p.UserRefused();
    return false;
}

// The text serves as both the decision and the question: it stays empty unless the product is
// Downloaded, or Installing with its file still present. An empty text means nothing to install,
// and any leftover file is removed.
bool CQWSInetObj::Need2Install(CProduct &p, bool ask)
{
    if (!p.IsProductAvailable()) {
        p.PromptUser();
        CleanUp(p);
        return false;
    }
    const std::string version = p.VersionText();
    std::string text;
    if (p.m_status == CProduct::kDownloaded)
        text = strings::text(strings::kInstallNow, {version, p.m_name, m_app, version, p.m_name});
    else if (p.m_status == CProduct::kInstalling && fileHasData(p.m_localFile))
        text = strings::text(strings::kResumeInstall, {version, p.m_name});
    if (text.empty()) {
        CleanUp(p);
        return false;
    }
    if (p.m_bAskedInstall)
        return true;
    p.m_bAskedInstall = true;
    if (!ask || m_ui->Ask(text, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes)
        return true;
    p.UserRefused();
    CleanUp(p);
    return false;
}

// Overwrites only the fields for which something is saved, so the caller's defaults survive in the
// others. A value is cut at 259 characters by the buffer and its final zero.
void CQWSInetObj::LoadUserData(web::ContactData &c) const
{
    auto read = [this](const char *name) {
        std::string key;
        FormSection(key, "User Data", m_app);
        char buf[260] = {};
        uint32_t length = sizeof buf;
        GetRegistryEntry(key, name, buf, length);
        buf[sizeof buf - 1] = 0;
        return std::string(buf);
    };
    for (const auto &[name, value] : {std::pair{"User Name", &c.name}, {"Company", &c.company},
                                      {"User Email", &c.email}, {"City", &c.city}, {"Country", &c.country}})
        if (std::string saved = read(name); !saved.empty())
            *value = std::move(saved);
}

web::ContactData CQWSInetObj::contactData() const
{
    web::ContactData contact = m_defaultContact;
    LoadUserData(contact);
    return contact;
}

void CQWSInetObj::SaveUserData(const web::ContactData &c) const
{
    std::string key;
    FormSection(key, "User Data", m_app);
    // The size includes the terminating zero. A field the user emptied is saved as empty, and
    // since LoadUserData skips empty values, its default returns next time.
    for (const auto &[name, value] : {std::pair{"User Name", &c.name}, {"Company", &c.company},
                                      {"User Email", &c.email}, {"City", &c.city}, {"Country", &c.country}})
        SetRegistryEntry(key, name, value->c_str(), uint32_t(value->size() + 1), REG_SZ);
}

// Result reports carry the date of the request they belong to, which lets the two be matched; the
// current time is used if this run sent no request.
std::string CQWSInetObj::requestStamp() const
{
    return m_requestDate.empty() ? requestDate() : m_requestDate;
}

// With reports switched on, downloads depend on two steps: the user confirms the form and the
// server accepts the request. If either is missing nothing is downloaded and the products keep
// their status.
void CQWSInetObj::UpdateRequest(std::vector<CProduct *> downloads)
{
    if (!m_settings.postReports) {
        startDownloads(downloads);
        return;
    }
    web::ContactData contact = contactData();
    if (!m_ui->UpdateForm(contact))
        return; // no download in this run
    SaveUserData(contact);
    m_requestDate = requestDate();
    std::string products;
    for (CProduct *p : downloads) {
        if (!products.empty())
            products += ", ";
        // An installed version of 305 is written as "3.05" and 312 as "3.12"; 0 is written as "Not
        // installed/Unknown".
        products += p->m_name + " (" +
                    (p->m_installed ? StrPrintf("%u.%02u", p->m_installed / 100, p->m_installed % 100)
                                    : std::string("Not installed/Unknown")) +
                    ")";
    }
    web::FormBody body;
    std::string kbd;
    GetKbd(&kbd);
    body.AddContact(contact, kbd, m_defaultContact);
    body.AddField("DS", StrPrintf("0x%08x", GetDiskSerial()));
    std::string adapter;
    GetNetSerial(&adapter, nullptr);
    body.AddField("UU", adapter);
    body.AddField("Pr", products);
    AddHostsInfo(body);
    body.AddField("Da", m_requestDate);
    addMachineInfo(body);
    // The callback holds plain product pointers. They stay valid because the pending post keeps
    // IsBusy true, and WebQuery replaces no products while that holds.
    post("Update_Request_From_", body.text(), [this, downloads](bool delivered) {
        if (delivered)
            startDownloads(downloads);
        else
            m_ui->Ask(strings::text(strings::kWebQueryFailed), msgbox::kOk | kIconStop);
    });
}

void CQWSInetObj::startDownloads(const std::vector<CProduct *> &downloads)
{
    // Boxes opened together get the offsets 0, 10, 20 and so on.
    int offset = 0;
    for (CProduct *p : downloads) {
        Download_Product(*p, offset);
        offset += 10;
    }
}

void CQWSInetObj::Download_Product(CProduct &p, int offset)
{
    // A download that an earlier run left unfinished goes on from where it stopped.
    const bool resume = p.m_status == CProduct::kDownloading;
    p.ChangeStatus(CProduct::kDownloading);
    p.m_bDownloading = true;
    p.m_message.clear();
    // The box exists before its transfer does, so its cancel handler looks the transfer up at the
    // time of the press and does nothing if there is none.
    m_boxes[&p] = m_ui->OpenDownloadBox(p, offset, [this, &p] {
        if (auto it = m_downloads.find(&p); it != m_downloads.end() && it->second)
            it->second->Cancel();
    });
    const std::string file = p.m_localFile.empty() ? std::string("-") : p.m_localFile;
    m_downloads[&p] = m_session->GetToFile(
        p.m_localFile.empty() ? std::string() : p.m_download, file, p.m_size, p.m_sha256, resume,
        [this, &p](uint64_t done, uint64_t total) {
            if (auto it = m_boxes.find(&p); it != m_boxes.end() && it->second)
                it->second->Progress(done, total);
        },
        [this, &p](const web::TransferResult &r) { OnProdDownload(p, r); });
}

void CQWSInetObj::OnProdDownload(CProduct &p, const web::TransferResult &r)
{
    // The transfer ends with this call; it goes when the call is over.
    std::unique_ptr<web::WebTransfer> ended = std::move(m_downloads[&p]);
    // The entry must be gone before the steps below: CleanUp refuses to remove the file of a
    // product that is still listed in m_downloads.
    m_downloads.erase(&p);
    m_boxes.erase(&p);
    // The questions and the installation below run the event loop: till they are over no
    // query may replace the product list under this product.
    m_settling.insert(&p);
    p.m_bDownloading = false;
    p.m_rcode = r.code;
    p.m_message = r.message;
    DbgTracer("web update: download of %s: %d %s", p.m_name.c_str(), r.code, r.message.c_str());
    // Called after m_message is set, because the report includes that text.
    Post_Rcode(p, r.code);
    if (r.code == web::kTransferOk) {
        p.ChangeStatus(CProduct::kDownloaded);
        // The copy is offered before the installation, which removes the temporary file on success
        // and on most failures.
        OfferFileCopy(*m_ui, p.m_localFile);
        Install_Product(p);
    } else {
        // What arrived was removed: the product is offered again.
        p.ChangeStatus(CProduct::kPrompt);
        if (r.code != web::kTransferCanceled)
            m_ui->Ask(strings::text(strings::kDownloadFailed, {p.m_name, r.message}), msgbox::kOk | kIconExclamation);
    }
    m_settling.erase(&p);
    checkIdle();
}

// Installing is stored before the work begins, so that a run which breaks off here is recognized
// later and Need2Install can offer to go on. True means the new version was staged or, on a
// package-managed machine, kept for the user.
bool CQWSInetObj::Install_Product(CProduct &p)
{
    if (!Need2Install(p, true))
        return false;
    p.ChangeStatus(CProduct::kInstalling);
    return p.m_platform == CProduct::kOrvex ? Install_ORVEX_Product(p) : Install_WINDOWS_Product(p);
}

// A product of the host's platform goes onto the host, not onto this machine; only the debug
// switch offers one at all.
bool CQWSInetObj::Install_ORVEX_Product(CProduct &)
{
    if (m_bDebug)
        m_ui->Ask("ORVEX products installation yet not ready !!", msgbox::kOk);
    return false;
}

bool CQWSInetObj::Install_WINDOWS_Product(CProduct &p)
{
    const std::string version = p.VersionText();
    // The common way out when the file cannot be used: the user learns the cause, the file is
    // removed and the status returns to Prompt, so the version can be offered and downloaded
    // again.
    auto refuse = [&](const std::string &cause) {
        m_ui->Ask(strings::text(strings::kInstallFailed, {version, p.m_name, cause}), msgbox::kOk | kIconStop);
        CleanUp(p);
        p.PromptUser();
        return false;
    };
    if (!fileHasData(p.m_localFile)) {
        m_ui->Ask(strings::text(strings::kInstallFileMissing, {p.m_localFile}), msgbox::kOk | kIconStop);
        p.PromptUser();
        return false;
    }
    // The file may have waited in the temporary folder since an earlier run: check it again.
    std::string hash;
    uint64_t size = 0;
    // Size and hash are compared with the values from the list, and a file that cannot be read
    // fails in the same way. This must come before both the copy and the staging below.
    if (!web::Sha256OfFile(p.m_localFile, hash, size) || size != p.m_size || hash != p.m_sha256)
        return refuse("the file does not match the signed update list");
    std::error_code ec;
    if (m_bPackageManaged) {
        const std::filesystem::path kept = m_installRoot / "downloads" / std::filesystem::path(p.m_localFile).filename();
        try {
            platform::paths::ensurePrivateDir(m_installRoot);
            platform::paths::ensurePrivateDir(kept.parent_path());
        } catch (const std::exception &e) {
            return refuse(e.what());
        }
        std::filesystem::copy_file(p.m_localFile, kept, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return refuse("cannot keep it as '" + kept.string() + "': " + ec.message());
        // The temporary file goes only after the copy has succeeded. The status remains
        // Installing, but with the file gone Need2Install finds nothing to resume.
        CleanUp(p);
        m_ui->Ask(strings::text(strings::kPackageManaged, {version, p.m_name, kept.string()}), msgbox::kOk);
        return true;
    }
    std::string why;
    if (!web::StageVersion(p.m_localFile, m_installRoot, version, why))
        return refuse(why);
    CleanUp(p);
    // The close request goes out only after staging has succeeded, so a failure above leaves
    // running instances alone.
    CloseAnyRunning(m_app.c_str(), platform::WM_CLOSEREQUEST, 0, 0);
    m_ui->Ask(strings::text(strings::kVersionStaged, {version, p.m_name, m_app}), msgbox::kOk);
    return true;
}

// Leaves the file alone while a transfer for this product is still listed, since that transfer is
// writing it.
void CQWSInetObj::CleanUp(CProduct &p, bool offerCopy)
{
    if (m_downloads.find(&p) == m_downloads.end())
        RemoveTempFile(*m_ui, p.m_localFile, offerCopy);
}

bool OfferFileCopy(web::WebUpdateUi &ui, const std::string &file)
{
    if (ui.Ask(strings::text(strings::kKeepDownloadCopy, {file}), msgbox::kYesNo | msgbox::kIconQuestion) != msgbox::kIdYes)
        return false;
    return ui.SaveFileCopyAs(file);
}

// True also when there was nothing to remove: a missing or empty file is passed over without a
// question. False means that the user kept the file in a debug run or that the removal failed.
bool RemoveTempFile(web::WebUpdateUi &ui, const std::string &file, bool offerCopy)
{
    if (!fileHasData(file))
        return true;
    if (offerCopy)
        OfferFileCopy(ui, file);
    if (CQWSInetObj::IsDebugging() &&
        ui.Ask(StrPrintf("Remove '%s' temporary file ?", file.c_str()), msgbox::kYesNo) != msgbox::kIdYes)
        return false;
    return ::unlink(file.c_str()) == 0;
}

// Each name is preceded by a line break, such as "\nA\nB", ready to be put into a message. An
// empty result means that nothing is downloading, which Check_B4_Exit relies on.
std::string CQWSInetObj::IsDLoadingAnyProduct() const
{
    std::string list;
    for (const auto &p : m_products)
        if (p->m_bDownloading)
            list += "\n" + p->m_name;
    return list;
}

bool CQWSInetObj::Check_B4_Exit()
{
    const std::string list = IsDLoadingAnyProduct();
    if (list.empty())
        return true;
    if (m_ui->Ask(strings::text(strings::kExitCancelsDownloads, {list}),
                  msgbox::kYesNo | kIconExclamation | msgbox::kDefButton2) != msgbox::kIdYes)
        return false;
    m_downloads.clear(); // each removes its partial file
    m_boxes.clear();
    for (const auto &p : m_products)
        if (p->m_bDownloading) {
            p->m_bDownloading = false;
            // The partial files are gone, so the status must not stay Downloading; otherwise the
            // next run would offer to resume a download that has nothing left to continue from.
            p->PromptUser();
        }
    return true;
}

void CQWSInetObj::Post_Rcode(CProduct &p, int code)
{
    if (!m_settings.postReports) {
        // With reports switched off the result is stored as already delivered, so later queries do
        // not try to post it.
        p.SaveDLoadData(true, code);
        return;
    }
    // Kept until the server confirms it, then posted again by a later query if need be.
    p.SaveDLoadData(false, code);
    const web::ContactData contact = contactData();
    std::string kbd;
    GetKbd(&kbd);
    web::FormBody body;
    body.AddContact(contact, kbd, m_defaultContact);
    body.AddField("Da", requestStamp());
    body.AddField("Download Rcode", StrPrintf("%d - %s (%s)", code, code == 0 ? "OK" : "Failed", p.m_message.c_str()));
    body.AddField("Pr", p.m_name);
    AddHostsInfo(body);
    addMachineInfo(body);
    // The callback carries copies of the application and product names, not the product itself, so
    // confirming the delivery does not depend on that object still existing.
    post("Update_RCode_From_", body.text(), [app = m_app, name = p.m_name](bool delivered) {
        if (!delivered)
            return;
        CProduct record(app);
        record.m_name = name;
        record.SaveDLoadData(true, 0);
    });
}

// The entries are copied, so the caller's objects need not outlive the call. A null pointer clears
// what was held before.
void CQWSInetObj::SetHostData(const CHostEntry *maxVersion, const CHostEntry *lastUsed, const CHostEntry *mostUsed)
{
    auto copy = [](const CHostEntry *host) { return host ? std::optional<CHostEntry>(*host) : std::nullopt; };
    m_maxVersionHost = copy(maxVersion);
    m_lastUsedHost = copy(lastUsed);
    m_mostUsedHost = copy(mostUsed);
}

uint16_t CQWSInetObj::GetMaxVersion() const
{
    if (!m_maxVersionHost || m_maxVersionHost->m_wVer == 0)
        return m_wVersion;
    // The lower of the two versions counts: with version 520 here, a host at 480 gives 480 and a
    // host at 610 gives 520. With no host known, or a host version of 0, this program's own
    // version is used.
    return std::min(m_wVersion, m_maxVersionHost->m_wVer);
}

void CQWSInetObj::AddHostsInfo(web::FormBody &body) const
{
    auto held = [](const std::optional<CHostEntry> &host) { return host ? &*host : nullptr; };
    body.AddHostPair("Max_ver", held(m_maxVersionHost));
    body.AddHostPair("Last Used", held(m_lastUsedHost));
    body.AddHostPair("Most Used", held(m_mostUsedHost));
}

std::string CQWSInetObj::postUrl(std::string_view subject) const
{
    const uint16_t max = GetMaxVersion();
    // With application "X", a maximum of 480 and an own version of 520, the subject is followed by
    // "X_ver(4.80/5.20),orvex".
    return StrPrintf("%s?%s,%s%s_ver(%u.%02u/%u.%02u),%s", m_settings.reportUrl.c_str(),
                     m_settings.reportRecipient.c_str(), std::string(subject).c_str(), m_app.c_str(), max / 100u,
                     max % 100u, m_wVersion / 100u, m_wVersion % 100u, "orvex");
}

void CQWSInetObj::post(std::string_view subject, const std::string &body, std::function<void(bool delivered)> done)
{
    auto transfer = m_session->PostForm(
        postUrl(subject), body, [this, done](const web::TransferResult &r) {
            DbgTracer("web update: post: %d %s", r.code, r.message.c_str());
            done(r.code == web::kTransferOk);
            // The finished post goes once its call is over.
            QTimer::singleShot(0, m_events.get(), [this] {
                std::erase_if(m_posts, [](const auto &t) { return t->finished(); });
                checkIdle();
            });
        });
    m_posts.push_back(std::move(transfer));
}

// Called wherever the last activity may have ended: after a query, a download or a post. onIdle
// can therefore be called more than once over the object's life.
void CQWSInetObj::checkIdle()
{
    if (!IsBusy() && onIdle)
        onIdle();
}
