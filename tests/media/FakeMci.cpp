/*
 * Commands are answered from a script while time moves only through the test. A play or record
 * with notify queues a notification at the current clock plus the media length, and a later play,
 * a stop or a close rewrites or drops what is queued. Sending a command calls no sink; delivery
 * happens in advance, which waitUntil also uses to let time pass.
 */
#include "FakeMci.h"

#include "print/media/MciCommandText.h"
#include "print/media/MediaCodes.h"

#include <algorithm>

namespace mediatest {

using media::MciReply;

MciReply FakeMci::send(const media::MciCommand &command, media::MciNotifySink *sink)
{
    const std::string text = command.describe();
    log.push_back(text);
    // The prefix is matched against the described text, not the raw command, and a failing command
    // has already been logged by then.
    for (const auto &f : failing)
        if (text.rfind(f, 0) == 0)
            return {media::kMciErrHardware, {}};
    const auto w = media::splitMciWords(command.text);
    if (w.empty())
        return {media::kMciErrUnrecognizedCommand, {}};
    const std::string &verb = w[0];
    if (verb == "open") {
        const auto a = std::find(w.begin(), w.end(), "alias");
        if (a == w.end() || a + 1 == w.end())
            return {media::kMciErrMissingParameter, {}};
        const uint32_t id = m_nextDevice++;
        m_aliases[*(a + 1)] = id;
        return {0, std::to_string(id)};
    }
    if (w.size() < 2)
        return {0, {}};
    const auto dev = m_aliases.find(w[1]);
    // Device numbers start at 1, so 0 stands for an alias that was not opened or is closed.
    const uint32_t id = dev == m_aliases.end() ? 0 : dev->second;
    if (verb == "status" && w.size() > 2) {
        if (w[2] == "length")
            return {0, std::to_string(mediaLength)};
        if (w[2] == "position")
            return {0, position};
        if (w[2] == "mode")
            return {0, "playing"};
        return {media::kMciErrUnrecognizedKeyword, {}};
    }
    const bool notify = std::find(w.begin(), w.end(), "notify") != w.end();
    if ((verb == "play" || verb == "record") && notify) {
        // A new play supersedes the one pending on the same device.
        for (auto &p : m_pending)
            if (p.device == id && p.flag == media::kNotifySuccessful)
                p = {now, media::kNotifySuperseded, id, p.sink};
        m_pending.push_back({now + mediaLength, media::kNotifySuccessful, id, sink});
    }
    if (verb == "stop") {
        for (auto &p : m_pending)
            if (p.device == id && p.flag == media::kNotifySuccessful)
                p = {now, media::kNotifyAborted, id, p.sink};
    }
    if (verb == "close") {
        // Only entries still in the future go. After a play at 0, a stop at 4000 makes its entry
        // due at 4000, and a close at that same moment leaves it to be delivered.
        std::erase_if(m_pending, [&](const Pending &p) { return p.device == id && p.due > now; });
        m_aliases.erase(w[1]);
    }
    return {0, {}};
}

void FakeMci::detach(media::MciNotifySink *sink)
{
    std::erase_if(m_pending, [&](const Pending &p) { return p.sink == sink; });
}

bool FakeMci::confirmCorrectedRange(const std::string &, bool &dontAskAgain)
{
    ++questions;
    dontAskAgain = false;
    return answerYes;
}

void FakeMci::advance(std::chrono::milliseconds by)
{
    now += by.count();
    for (;;) {
        auto due = std::find_if(m_pending.begin(), m_pending.end(), [&](const Pending &p) { return p.due <= now; });
        if (due == m_pending.end())
            return;
        // The entry is copied and erased before the call because the sink may send commands or
        // detach, which changes the list. The search then starts afresh for the same reason.
        const Pending p = *due;
        m_pending.erase(due);
        p.sink->mciNotify(p.flag, p.device);
    }
}

bool FakeMci::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const int64_t until = now + timeout.count();
    while (!done()) {
        if (now >= until)
            return false;
        // Steps of at most 100 ms let the condition be checked between notifications: a timeout of
        // 250 runs as 100, 100 and 50, with one last check at the end.
        advance(std::chrono::milliseconds(std::min<int64_t>(100, until - now)));
    }
    return true;
}

} // namespace mediatest
