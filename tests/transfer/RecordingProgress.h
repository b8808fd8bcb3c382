// A progress sink and a host for tests: records what the engine reported and answers offers.
#pragma once

#include "transfer/ZmodemHost.h"
#include "transfer/ZmodemProgress.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace transfer::test {

class RecordingProgress final : public ZmodemProgress {
public:
    void message(MessageKind kind, std::string_view text) override
    {
        std::lock_guard lock(m_mutex);
        if (kind == MessageKind::Error)
            ++errors;
        messages.emplace_back(text);
    }
    void txLine(std::string_view text) override
    {
        if (text == "EOT")
            ++eots;
        lastTxLine = text;
        trace("> ", text);
    }
    void rxLine(std::string_view text) override
    {
        lastRxLine = text;
        trace("< ", text);
    }
    void protocol(std::string_view text) override { lastProtocol = text; }
    void blockLength(unsigned) override {}
    void newFile(std::string_view name, uint64_t, int64_t, unsigned, unsigned) override
    {
        std::lock_guard lock(m_mutex);
        files.emplace_back(name);
    }
    void position(uint64_t at) override { lastPosition = at; }
    void fileDone(uint64_t) override { ++filesDone; }
    void skipped(std::string_view name) override
    {
        std::lock_guard lock(m_mutex);
        skippedFiles.emplace_back(name);
    }
    void finished(uint64_t, bool ok) override { success = ok; }

    std::string all() const
    {
        std::string s;
        for (const std::string &m : messages)
            s += m + "\n";
        return s;
    }

    std::vector<std::string> messages, files, skippedFiles;
    std::string lastProtocol, lastTxLine, lastRxLine;
    unsigned eots = 0; // EOTs sent
    unsigned filesDone = 0;
    std::atomic<int> errors{0}; // read by a watching thread
    bool success = false;
    std::atomic<uint64_t> lastPosition{0}; // read by a watching thread

private:
    // ZMODEM_TEST_TRACE=1 shows every frame while a case runs.
    void trace(std::string_view what, std::string_view text)
    {
        static const bool on = std::getenv("ZMODEM_TEST_TRACE") != nullptr;
        static const auto start = std::chrono::steady_clock::now();
        if (on)
            std::fprintf(stderr, "%6lld %.*s%.*s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count()),
                         int(what.size()), what.data(), int(text.size()), text.data());
    }
    std::mutex m_mutex;
};

class AcceptingHost final : public ZmodemHost {
public:
    // stop plays the user's Cancel: the engine sees it when it lets events run.
    bool pump() override
    {
        ++pumps;
        return !stop;
    }
    void beep() override { ++beeps; }
    void notice(const std::string &text) override { notices.push_back(text); }
    // A user who thinks answerAfter long about each offer, while the engine looks after the
    // line; a question the engine closes (the sender gave up) ends the thinking.
    OfferAnswer approve(const IncomingOffer &offer) override
    {
        offers.push_back(offer);
        const auto until = std::chrono::steady_clock::now() + answerAfter;
        while (std::chrono::steady_clock::now() < until && (!offer.meanwhile || offer.meanwhile()))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return answer;
    }
    PartAnswer leftoverPart(const LeftoverPart &part) override
    {
        parts.push_back(part);
        return partAnswer;
    }
    std::vector<IncomingOffer> offers;
    std::vector<std::string> notices;
    std::vector<LeftoverPart> parts;
    OfferAnswer answer = OfferAnswer::Accept;
    std::chrono::milliseconds answerAfter{0};
    std::atomic<bool> stop{false};
    std::atomic<unsigned> pumps{0};
    std::atomic<unsigned> beeps{0};
    PartAnswer partAnswer = PartAnswer::Keep;
};

} // namespace transfer::test
