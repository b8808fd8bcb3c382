// The list runner of CZmodem: one session per file, each after its own host command line.
#include "transfer/CZmodem.h"

#include "transfer/HostCommand.h"
#include "transfer/PrefixedLine.h"
#include "transfer/ZmodemStart.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace transfer {

namespace {

std::optional<FileFacts> localFile(const std::string &path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileFacts{path, uint64_t(st.st_size), int64_t(st.st_mtime)};
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The session of one received file: the host was asked for that file alone, so the first
// offer is taken into the target's folder (a file there of the offered name only when it is
// the target and may be replaced) and any further one is skipped.
class ListItemHost final : public ZmodemHost {
public:
    ListItemHost(ZmodemHost &program, const std::string &target, bool replace)
        : m_program(program), m_target(target), m_replace(replace)
    {
    }
    bool pump() override { return m_program.pump(); }
    void beep() override { m_program.beep(); }
    OfferAnswer approve(const IncomingOffer &offer) override
    {
        const bool isTarget = std::filesystem::path(offer.folder) / offer.name == std::filesystem::path(m_target);
        if (m_offered++ > 0 || (offer.exists && !(isTarget && m_replace)))
            return OfferAnswer::Skip;
        return OfferAnswer::Accept;
    }
    PartAnswer leftoverPart(const LeftoverPart &part) override { return m_program.leftoverPart(part); }

private:
    ZmodemHost &m_program;
    const std::string &m_target;
    bool m_replace;
    unsigned m_offered = 0;
};

// After a session the host's program ends and its command level comes back (a prompt): what it
// writes is the terminal's, and the next command goes once the line has been quiet for a
// moment, at most a few seconds on, so that no typed byte reaches the program still ending.
void awaitCommandLevel(SerialLine &line, ZmodemListHost &list, const std::function<bool()> &keepGoing)
{
    constexpr std::chrono::milliseconds kQuiet{500}, kAtMost{2000};
    const auto deadline = std::chrono::steady_clock::now() + kAtMost;
    uint8_t buf[512];
    while (std::chrono::steady_clock::now() < deadline && keepGoing()) {
        const int n = line.read(buf, sizeof buf, int(kQuiet.count()));
        if (n <= 0)
            return;
        list.hostOutput(std::span(buf, size_t(n)));
    }
}

} // namespace

void CZmodem::runningSession(CZmodem *session)
{
    const std::lock_guard lock(m_sessionMutex);
    m_session = session;
    if (session && aborted())
        session->Abort(m_abortCode);
}

int CZmodem::RunList(const std::vector<ZmodemListItem> &items, uint16_t options, const std::string &hostCommand,
                     ZmodemListHost &list)
{
    int result = 0;
    bool stop = false;
    for (size_t i = 0; i < items.size() && !stop && !aborted(); ++i) {
        const std::optional<int> r = listItem(items[i], i + 1 == items.size(), options, hostCommand, list, stop);
        if (!r)
            continue; // left out
        result = *r;
        if (result != 0)
            break;
    }
    return result;
}

std::optional<int> CZmodem::listItem(const ZmodemListItem &item, bool lastFile, uint16_t &options, const std::string &hostCommand,
                      ZmodemListHost &list, bool &stop)
{
    auto skip = [&](const std::string &why) -> std::optional<int> {
        m_progress.message(MessageKind::Error, why);
        m_progress.skipped(item.source);
        return std::nullopt;
    };
    std::optional<FileFacts> source = item.receive ? list.hostFile(item.source) : localFile(item.source);
    if (!source)
        return skip(item.source + ": no such file");
    source->name = item.source;
    if (source->date <= 0)
        source->date = int64_t(std::time(nullptr));
    const std::string &hostName = item.receive ? item.source : item.target;
    if (!IsCommandLineName(hostName))
        return skip(CommandLineNameRefusedText(hostName));

    bool replace = false;
    if (std::optional<FileFacts> target = item.receive ? localFile(item.target) : list.hostFile(item.target)) {
        target->name = item.target;
        if (options & opt::kQuery)
            list.askReplace(*source, *target, lastFile, options);
        if (options & (opt::kCancelRest | opt::kStopOnExisting)) {
            stop = true;
            return std::nullopt;
        }
        if (!(options & (opt::kReplace | opt::kResume)))
            return skip(item.target + ": exists, skipped");
        replace = true;
    }

    const std::string command = item.receive ? receiveCommand(hostCommand, item.source, replace, m_settings.conversion)
                                             : sendCommand(hostCommand, item.target, replace, m_settings.conversion);
    if (!list.typeToHost(command)) {
        m_progress.message(MessageKind::Error, "No terminal to type the host's command in");
        return -1;
    }
    // The host's program answers after the echo of the command line: a sender's first header,
    // or a receiver's invitation.
    std::optional<std::vector<uint8_t>> first = AwaitZmodemHeader(
        m_line, !item.receive, m_settings.startWaitMs, [this] { return keepGoing(); },
        [&list](std::span<const uint8_t> shown) { list.hostOutput(shown); });
    if (!first) {
        m_progress.message(MessageKind::Error, "The host's transfer program did not start: " + command.substr(0, command.size() - 1));
        return -1;
    }

    ZmodemSettings settings = m_settings;
    settings.replace = replace;
    settings.pcFolder = folderOf(item.receive ? item.target : item.source);
    PrefixedLine line(m_line, std::move(*first));
    ListItemHost host(m_host, item.target, replace);
    int r;
    std::vector<std::string> received;
    {
        CZmodem session(line, host, m_progress, settings);
        runningSession(&session);
        r = item.receive ? session.receive() : session.send({item.source});
        runningSession(nullptr);
        received = session.receivedFiles();
        m_settings.lineLevel = session.settings().lineLevel;
    }
    awaitCommandLevel(m_line, list, [this] { return keepGoing(); });
    if (r != 0)
        return r;
    if (item.receive) {
        // The host's program names the file itself; it ends up under the list's name.
        std::error_code ec;
        if (received.size() != 1)
            return skip(item.source + ": the host sent no file");
        if (received.front() != item.target)
            std::filesystem::rename(received.front(), item.target, ec);
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(source->date), 0}};
        if (ec || ::utimensat(AT_FDCWD, item.target.c_str(), times, 0) != 0)
            m_progress.message(MessageKind::ErrorUncounted, item.target + ": " + (ec ? ec.message() : "time not set"));
    } else {
        list.setHostFileTime(item.target, source->date);
    }
    return 0;
}

} // namespace transfer
