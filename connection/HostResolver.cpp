// Name resolution on a worker thread and the local host entry from the interface list.
#include "connection/HostResolver.h"

#include "session/SessionShell.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace connection {
namespace {

// Shared by the waiting caller and the detached worker. Each holds it through a shared_ptr, so
// whichever side finishes last frees it, and a worker that outlives the wait still writes into
// valid memory. The mutex guards done and answer together.
struct PendingLookup {
    std::mutex mutex;
    bool done = false;
    HostResolver::Answer answer;
};

// Blocks for as long as the system's resolver takes, so it belongs on the worker thread. Asking
// for AF_INET alone is what makes the cast to sockaddr_in below valid.
HostResolver::Answer resolveNow(const std::string &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &list); code != 0)
        return {{}, code};
    std::vector<uint32_t> out;
    for (addrinfo *a = list; a; a = a->ai_next) {
        const uint32_t v = reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr.s_addr;
        // The first occurrence keeps its place and later duplicates are dropped, so A, B, A gives
        // A, B.
        if (std::find(out.begin(), out.end(), v) == out.end())
            out.push_back(v);
    }
    ::freeaddrinfo(list);
    return out;
}

// An empty function stands for the system's look-up; the worker tests for that before it calls it.
HostResolver::Lookup &installedLookup()
{
    static HostResolver::Lookup lookup;
    return lookup;
}

} // namespace

void HostResolver::setLookup(Lookup lookup) { installedLookup() = std::move(lookup); }

std::string addressText(uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{networkOrder};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::optional<uint32_t> parseAddress(const std::string &text)
{
    in_addr a{};
    // inet_pton gives 1 only for a complete dotted address, so "10.0.0" and a host name both give
    // none.
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return std::nullopt;
    return a.s_addr;
}

bool IsIPAddress(const std::string &text) { return parseAddress(text).has_value(); }

std::optional<HostEntry> HostResolver::ResolveHostName(const std::string &name, uint32_t timeoutSeconds, int *error)
{
    if (error)
        *error = 0;
    if (name.empty())
        return std::nullopt;
    // An address text needs no look-up, so it is answered before a thread is started.
    if (const std::optional<uint32_t> a = parseAddress(name))
        return HostEntry{name, {*a}};
    auto lookup = std::make_shared<PendingLookup>();
    // Everything is captured by value because the detached thread may outlive this call. The
    // installed look-up is copied here, on the calling thread, so a later setLookup does not touch
    // a running worker.
    std::thread([lookup, name, run = installedLookup()] {
        Answer found = run ? run(name) : resolveNow(name);
        // Locked only after the slow look-up has returned, so the polling loop below does not wait
        // on the mutex for a name server.
        std::lock_guard lock(lookup->mutex);
        lookup->answer = std::move(found);
        lookup->done = true;
    }).detach();
    session::Clock &clock = session::shell().clock();
    // Widened to 64 bits before multiplying: the default 120 seconds gives 120000 ms, and a very
    // large time-out does not wrap.
    const uint64_t end = clock.nowMs() + uint64_t(timeoutSeconds) * 1000;
    while (!session::packetcanceled && clock.nowMs() < end) {
        {
            std::lock_guard lock(lookup->mutex);
            if (lookup->done) {
                if (!lookup->answer.addresses.empty())
                    return HostEntry{name, lookup->answer.addresses};
                // A look-up that found nothing without saying why found no such name.
                if (error)
                    *error = lookup->answer.error ? lookup->answer.error : EAI_NONAME;
                return std::nullopt;
            }
        }
        // The lock is released by now, so the worker can deliver its answer while messages are
        // handled.
        session::shell().PeekAndPump();
        clock.idle(std::chrono::milliseconds(5), -1);
    }
    return std::nullopt;
}

std::optional<HostEntry> HostResolver::GetLocalHostEntry()
{
    char name[1024] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    HostEntry entry{name, {}};
    std::vector<uint32_t> loopback;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        const uint32_t a = reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr;
        (i->ifa_flags & IFF_LOOPBACK ? loopback : entry.addresses).push_back(a);
    }
    ::freeifaddrs(list);
    // An ordinary interface therefore comes first when there is one; a machine with only loopback
    // up still gets an entry.
    entry.addresses.insert(entry.addresses.end(), loopback.begin(), loopback.end());
    if (entry.addresses.empty())
        return std::nullopt;
    return entry;
}

} // namespace connection
