// First-instance lock and running list; see FirstInstance.h.
#include "support/FirstInstance.h"
#include "support/Ascii.h"

#include "support/AppName.h"
#include "support/CloseRunningBox.h"
#include "support/RegStore.h"
#include "support/DbgTrace.h"
#include "support/StrPrintf.h"

#include "platform/instancechannel.h"
#include "platform/messagepump.h"
#include "platform/namedlock.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Tracks the running instances of an application through named locks and a registry list of window
// numbers. A listed number counts as running only while the lock named after it is held, so stale
// entries fall out when the list is read. SetAppMainWindow has to be called first, because with
// window number 0 AppInstanceRunning records nothing. AppInstanceRunning and AppInstanceHalted add
// and remove this instance's entry, while CloseAnyRunning posts a message to the others and waits
// for them to go.
std::atomic<uint32_t> g_mainWindow{0};

// Locks this process holds, by name: first-instance locks and running-list locks.
struct HeldLocks {
    // Guards the map. holds, take and drop each lock it themselves, so none of them may be called
    // with it held: std::mutex is not recursive.
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<platform::NamedLock>> locks;
};

HeldLocks &heldLocks()
{
    static HeldLocks held;
    return held;
}

bool holds(const std::string &name)
{
    HeldLocks &h = heldLocks();
    std::lock_guard lock(h.mutex);
    return h.locks.count(name) != 0;
}

// Takes and keeps the lock; false when another holder has it.
bool take(const std::string &name)
{
    HeldLocks &h = heldLocks();
    std::lock_guard lock(h.mutex);
    // A lock this process already has counts as taken, so a second call succeeds and adds nothing.
    if (h.locks.count(name))
        return true;
    try {
        auto l = std::make_unique<platform::NamedLock>(name);
        if (!l->tryLock())
            return false;
        h.locks.emplace(name, std::move(l));
        return true;
    } catch (const std::exception &) {
        // An error while making the lock looks to the caller like a lock held elsewhere.
        return false;
    }
}

void drop(const std::string &name)
{
    HeldLocks &h = heldLocks();
    std::lock_guard lock(h.mutex);
    // Erasing destroys the NamedLock object and with it this process's hold; a name not in the map
    // changes nothing.
    h.locks.erase(name);
}

std::string runningLockName(const std::string &app, uint32_t handle)
{
    // "EDIT" and 42 give "EDIT_Running_42". app has to be normalized already, or the holder and
    // the one who probes would use different names.
    return StrPrintf("%s_Running_%u", app.c_str(), handle);
}

std::string runningKey(const std::string &app)
{
    std::string key;
    return FormSection(key, "Running", app);
}

uint32_t readDword(const std::string &key, const std::string &name)
{
    uint8_t b[4] = {};
    uint32_t length = sizeof b;
    // A missing value and one of another length both give 0, just like a stored 0. Callers rely on
    // this: no "Count" means an empty list, and a handle of 0 is skipped.
    if (!GetRegistryEntry(key, name, b, length, HKEY_USERS) || length != sizeof b)
        return 0;
    // The lowest byte comes first on any machine, as writeDword stores it: 2A 01 00 00 gives 42 +
    // 256 = 298.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void writeDword(const std::string &key, const std::string &name, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    SetRegistryEntry(key, name.c_str(), b, sizeof b, REG_DWORD, HKEY_USERS);
}

// The listed windows that still run, without leaveOut.
std::vector<uint32_t> ReadRunningList(const std::string &app, uint32_t leaveOut)
{
    const std::string key = runningKey(app);
    std::vector<uint32_t> list;
    const uint32_t count = readDword(key, "Count");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = readDword(key, StrPrintf("hWnd%u", i));
        // InstanceWindowExists may have to probe a lock, so the plain comparisons stand before it.
        // The find keeps a number that is listed twice from being returned twice.
        if (handle && handle != leaveOut && InstanceWindowExists(app, handle)
            && std::find(list.begin(), list.end(), handle) == list.end())
            list.push_back(handle);
    }
    return list;
}

// Every reading and rewriting of an application's list holds this lock, so that instances
// starting and ending at the same moment neither lose each other's entries nor read a list
// half rewritten.
constexpr std::chrono::milliseconds kListLockTimeout{5000};

// If the lock is not had in time fn does not run at all, and an exception from fn ends here with a
// trace line. The caller is not told, so what fn fills needs a usable value beforehand.
template <typename Fn> void withRunningList(const std::string &app, Fn fn)
{
    try {
        platform::NamedLock lock(app + "_RunningList");
        platform::NamedLockGuard guard(lock, kListLockTimeout);
        if (!guard) {
            DbgTracer("running list of '%s': its lock was not had in time", app.c_str());
            return;
        }
        fn();
    } catch (const std::exception &e) {
        DbgTracer("running list of '%s': %s", app.c_str(), e.what());
    }
}

// Rewrites the whole "Running" key from the list.
void WriteRunningList(const std::string &app, const std::vector<uint32_t> &list)
{
    const std::string key = runningKey(app);
    // Without this, a list shrinking from three entries to one would leave the old hWnd1 and hWnd2
    // behind.
    RemoveRegistrySection(key, HKEY_USERS);
    for (size_t n = 0; n < list.size(); ++n)
        writeDword(key, StrPrintf("hWnd%u", unsigned(n)), list[n]);
    if (!list.empty())
        writeDword(key, "Count", uint32_t(list.size()));
}

} // namespace

void SetAppMainWindow(uint32_t instance)
{
    g_mainWindow = instance;
}

std::string NormalizeAppName(std::string_view app, uint32_t *mainWindow)
{
    std::string name = support::appNameOr(app);
    // Upper case lets "Edit" and "EDIT" share the same locks and the same list.
    std::transform(name.begin(), name.end(), name.begin(), support::ascii::toUpper);
    if (mainWindow)
        *mainWindow = g_mainWindow;
    return name;
}

bool InstanceWindowExists(std::string_view app, uint32_t handle)
{
    const std::string name = runningLockName(NormalizeAppName(app), handle);
    // A lock of this process is answered from the map and not probed again.
    if (holds(name))
        return true;
    try {
        // The probe is local and never enters the map, so a free lock is not recorded as held
        // here.
        platform::NamedLock probe(name);
        return !probe.tryLock(); // someone holds it: that instance runs
    } catch (const std::exception &) {
        return false;
    }
}

bool IsFirstInstance(std::string_view app, bool record, std::string *trace)
{
    uint32_t window = 0;
    const std::string name = NormalizeAppName(app, &window);
    const std::string lockName = StrPrintf("%s%s", name.c_str(), "_First");
    if (trace)
        *trace += StrPrintf("IsFirstInstance: szMutexName='%s'", lockName.c_str());
    // The lock stays in the map after the return, so this process remains the first instance and a
    // second call gives true again.
    const bool first = take(lockName);
    // Does not depend on first: later instances are listed as well.
    if (record && window)
        AppInstanceRunning(name);
    if (trace)
        *trace += StrPrintf("\nIsFirstInstance(OUT)-bFirst=%s", first ? "TRUE" : "FALSE");
    return first;
}

void AppInstanceRunning(std::string_view app)
{
    uint32_t window = 0;
    const std::string name = NormalizeAppName(app, &window);
    if (!window)
        return;
    // The lock has to be held before the number is listed, because another instance reading the
    // list drops numbers whose lock nobody holds.
    take(runningLockName(name, window));
    withRunningList(name, [&] {
        std::vector<uint32_t> list = ReadRunningList(name, 0);
        if (std::find(list.begin(), list.end(), window) == list.end())
            list.push_back(window);
        WriteRunningList(name, list);
    });
}

void AppInstanceHalted(std::string_view app)
{
    uint32_t window = 0;
    const std::string name = NormalizeAppName(app, &window);
    // The own lock is still held here, so the entry would count as running; it is removed by
    // passing window as leaveOut, and the lock is dropped afterwards. With window 0 this only
    // clears out dead entries.
    withRunningList(name, [&] { WriteRunningList(name, ReadRunningList(name, window)); });
    if (window)
        drop(runningLockName(name, window));
}

bool TitleContains(std::string_view title, std::string_view text)
{
    // Only the first 199 bytes of the title are searched: a ten-byte text that begins at byte 195
    // is not found.
    constexpr size_t kTitleRead = 199;
    std::string t(title.substr(0, kTitleRead)), x(text);
    std::transform(t.begin(), t.end(), t.begin(), support::ascii::toLower);
    std::transform(x.begin(), x.end(), x.begin(), support::ascii::toLower);
    return t.find(x) != std::string::npos;
}

bool WindowTitleContains(std::string_view app, uint32_t handle, std::string_view text)
{
    if (!InstanceWindowExists(app, handle))
        return false;
    // An empty text fits any title, so the instance need not be asked.
    if (text.empty())
        return true;
    try {
        const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
        return platform::InstanceLink(handle).send(WM_TITLECONTAINS, 0, 0, {bytes, text.size()}) != 0;
    } catch (const std::exception &e) {
        DbgTracer("WindowTitleContains: instance %u: %s", handle, e.what());
        return false;
    }
}

int CloseAnyRunning(const char *app, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    using namespace std::chrono;
    uint32_t own = 0;
    const std::string name = NormalizeAppName(app ? app : "", &own);
    char title[260] = {};
    // One byte less than the zero-filled buffer, so a terminator remains after the longest value.
    // With no stored title the filter stays empty, and each running instance matches.
    uint32_t length = sizeof title - 1;
    GetRegistryEntry(runningKey(name), "Title", title, length, HKEY_USERS);
    const std::string filter(title);
    // The other listed instances whose window title holds the filter.
    const auto matching = [&] {
        std::vector<uint32_t> list;
        withRunningList(name, [&] { list = ReadRunningList(name, own); });
        // Runs after the list's lock is released, so waiting for answers does not keep other
        // instances from the list.
        std::erase_if(list, [&](uint32_t w) { return !WindowTitleContains(name, w, filter); });
        return list;
    };
    std::vector<uint32_t> list = matching();
    const auto rewrite = [&] { withRunningList(name, [&] { WriteRunningList(name, ReadRunningList(name, 0)); }); };
    if (list.empty()) {
        rewrite();
        return true;
    }
    const CloseRunningBox box(name);
    for (uint32_t instance : list) {
        // Caught for each instance, so that one that cannot be reached does not keep the message
        // from the rest.
        try {
            platform::InstanceLink(instance).post(message, wParam, lParam);
        } catch (const std::exception &e) {
            DbgTracer("CloseAnyRunning: instance %u of '%s': %s", instance, name.c_str(), e.what());
        }
    }
    // The user decides while the box is up; without one the wait has its limit.
    const auto deadline = steady_clock::now() + milliseconds(kCloseAnyRunningWaitMs);
    while (!list.empty() && !box.cancelled() && !box.continued()
           && (box.shown() || steady_clock::now() < deadline)) {
        // Keep this program's own messages flowing meanwhile, when it has a loop to pump.
        if (!QCoreApplication::instance()
            || platform::pumpUntil([] { return false; }, milliseconds(100)) == platform::WaitResult::Quit)
            std::this_thread::sleep_for(milliseconds(100));
        // Asked anew each round: an instance leaves the list by ending, or when its title no
        // longer holds the filter.
        list = matching();
    }
    const bool continued = box.continued();
    rewrite();
    // Continuing counts as success even with instances left; after a cancel or the deadline it is
    // success only when none remains.
    return continued || list.empty();
}
