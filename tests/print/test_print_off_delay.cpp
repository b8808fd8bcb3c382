// When a host job ends: played through the emulation engine and the terminal view into the
// capture and the spooler, on a clock of the test's own. A job that ends on a page goes to the
// spooler at its print-off; one that does not waits for the print-off delay ("PrtOFFDelay"),
// and a print-on within it carries the job on, while one after it starts a job of its own.
#include "DemoHostCommands.h"
#include "FakePrintShell.h"
#include "UiTestSupport.h"

#include "platform/paths.h"
#include "print/spool/CQWSPrt.h"
#include "print/spool/ui/CapturePeripherals.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Time that passes only when the test says so; its timers run in the order they fall due.
class FakeClock {
public:
    class Timer final : public terminal::ui::ViewTimer {
    public:
        Timer(FakeClock &clock, std::function<void()> expired) : m_clock(clock), m_expired(std::move(expired))
        {
            m_clock.m_timers.push_back(this);
        }
        ~Timer() override { std::erase(m_clock.m_timers, this); }
        void start(milliseconds period) override { m_due = m_clock.m_now + period; }
        void stop() override { m_due.reset(); }

    private:
        friend class FakeClock;
        FakeClock &m_clock;
        std::function<void()> m_expired;
        std::optional<milliseconds> m_due;
    };

    void advance(milliseconds by)
    {
        const milliseconds until = m_now + by;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers)
                if (t->m_due && *t->m_due <= until && (!next || *t->m_due < *next->m_due))
                    next = t;
            if (!next)
                break;
            m_now = *next->m_due;
            next->m_due.reset();
            next->m_expired();
        }
        m_now = until;
    }

private:
    milliseconds m_now{0};
    std::vector<Timer *> m_timers;
};

class ClockedHost final : public uitest::RecordingHost {
public:
    explicit ClockedHost(FakeClock &clock) : m_clock(clock) {}
    std::unique_ptr<terminal::ui::ViewTimer> makeTimer(std::function<void()> expired) const override
    {
        return std::make_unique<FakeClock::Timer>(m_clock, std::move(expired));
    }

private:
    FakeClock &m_clock;
};

std::vector<std::string> capturedJobs()
{
    std::vector<std::string> jobs;
    for (const auto &e : fs::directory_iterator(platform::paths::runtimeDir()))
        if (e.path().filename().string().rfind("qwp", 0) == 0) {
            std::ifstream in(e.path(), std::ios::binary);
            jobs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// The terminal view of a session whose printing goes to a spooler that is never pumped, so that
// every job handed over stays queued, its file on disk.
struct PrintingView {
    struct ApplicationFirst {
        ApplicationFirst() { uitest::ensureApplication(); }
    } application;
    FakeClock clock;
    printtest::FakePrintShell shell;
    print::CPrtSpool spool{shell};
    print::CQWSPrt capture{shell, spool};
    print::ui::CapturePeripherals peripherals{capture, spool, shell};
    terminal::EmuHost emuHost;
    terminal::EmuClass engine{fs::path(ORVEXWS_TABLE_FILE), emuHost};
    ClockedHost host{clock};
    terminal::ui::COrvexwsView view{host};

    PrintingView()
    {
        view.SetEmulator(&engine);
        view.SetPeripherals(&peripherals);
        view.ResetScreen(0);
    }
    void emulate(std::string_view bytes)
    {
        engine.Emulate({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()}, &view);
        view.FlushOutput(true);
    }
    // The jobs handed to the spooler: every capture file but the running capture's.
    size_t queuedJobs() const { return capturedJobs().size() - (capture.IsPrinting() ? 1 : 0); }
    void hostCommand(const char *command)
    {
        const auto stream = demohost::DemoHostCommand(command, "demo");
        ASSERT_TRUE(stream) << command;
        emulate(*stream);
    }
};

TEST(PrintOffDelay, AJobWithoutAPageEndGoesOnWithAPrintOnInTimeAndEndsAfterTheDelay)
{
    const std::string page(demohost::kDemoPrintPage), line(demohost::kDemoPrintLine);
    struct Case {
        bool formFeed;
        uint16_t delaySeconds;
        milliseconds nextStartAfter;
        std::vector<std::string> jobs;
    } cases[] = {
        {true, 0, 4s, {page, page}},
        {true, 0, 6s, {page, page}},
        {true, 5, 4s, {page, page}},
        {true, 5, 6s, {page, page}},
        {false, 0, 4s, {line, line}},
        {false, 0, 6s, {line, line}},
        {false, 5, 4s, {line + line}}, // the second print-on carries the first job on
        {false, 5, 6s, {line, line}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "form feed " << c.formFeed << ", delay " << c.delaySeconds
                                        << " s, next print-on after " << c.nextStartAfter.count() << " ms");
        PrintingView session;
        session.host.printOff.delaySeconds = c.delaySeconds;
        const char *job = c.formFeed ? "print" : "print line";
        session.hostCommand(job);
        session.clock.advance(c.nextStartAfter);
        session.hostCommand(job);
        EXPECT_EQ(capturedJobs().size(), c.jobs.size()) << "jobs before the last delay ran out";
        session.clock.advance(5s);
        EXPECT_FALSE(session.capture.IsPrinting());
        EXPECT_EQ(session.queuedJobs(), c.jobs.size());
        EXPECT_EQ(capturedJobs(), c.jobs);
    }
}

// The first print-off after a connection waits at least five seconds for more of the job, however
// short the delay is set, unless the host's job ends are ignored; from the next print-off on the
// delay is the setting's again.
TEST(PrintOffDelay, TheFirstJobOfAConnectionWaitsAtLeastFiveSeconds)
{
    const std::string line(demohost::kDemoPrintLine);
    struct Case {
        bool firstSinceConnect, ignoreJobEnd;
        uint16_t delaySeconds;
        milliseconds nextStartAfter;
        std::vector<std::string> jobs;
    } cases[] = {
        {true, false, 0, 4s, {line + line}},
        {true, false, 3, 4s, {line + line}},
        {true, false, 5, 6s, {line, line}},
        {true, false, 8, 7s, {line + line}},
        {true, true, 0, 4s, {line, line}},
        {false, false, 0, 4s, {line, line}},
        {false, false, 3, 4s, {line, line}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.firstSinceConnect << ", ignored ends " << c.ignoreJobEnd
                                        << ", delay " << c.delaySeconds << " s, next print-on after "
                                        << c.nextStartAfter.count() << " ms");
        PrintingView session;
        session.host.printOff = {c.delaySeconds, c.ignoreJobEnd, c.firstSinceConnect};
        session.shell.ignoreJobEnd = c.ignoreJobEnd;
        session.hostCommand("print line");
        EXPECT_FALSE(session.host.printOff.firstSinceConnect) << "only the first print-off waits longer";
        session.clock.advance(c.nextStartAfter);
        session.hostCommand("print line");
        session.clock.advance(10s);
        EXPECT_FALSE(session.capture.IsPrinting());
        EXPECT_EQ(capturedJobs(), c.jobs);
    }
}

TEST(PrintOffDelay, AHostThatEndsItsJobsIsWaitedForUnlessItsEndsAreIgnored)
{
    const std::string line(demohost::kDemoPrintLine);
    const std::string jobEnd = "\x1b-P"; // Prt_Job_End
    struct Case {
        bool ignoreJobEnd;
        size_t queuedAfterDelay; // the second job, once the delay ran out
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "IgnorePrtJobEnd " << c.ignoreJobEnd);
        PrintingView session;
        session.host.printOff.ignoreJobEnd = c.ignoreJobEnd;
        session.shell.ignoreJobEnd = c.ignoreJobEnd;
        session.hostCommand("print line");
        // The host's job end closes the job although no page ended it, unless it is ignored.
        session.emulate(jobEnd);
        EXPECT_EQ(session.queuedJobs(), c.ignoreJobEnd ? 0u : 1u);
        session.clock.advance(6s);
        EXPECT_EQ(session.queuedJobs(), 1u);
        // From now on the host's ends are waited for: no delay ends its next job.
        session.hostCommand("print line");
        session.clock.advance(6s);
        EXPECT_EQ(session.queuedJobs(), c.queuedAfterDelay);
        EXPECT_EQ(session.capture.IsPrinting(), !c.ignoreJobEnd);
        // A new connection (another host, perhaps) forgets the host's ends: the delay ends the
        // next job that does not end on a page.
        session.emulate(jobEnd);
        const size_t before = session.queuedJobs();
        session.host.printOff.hostEndsJobs = false;
        session.hostCommand("print line");
        session.clock.advance(6s);
        EXPECT_EQ(session.queuedJobs(), before + 1);
        EXPECT_FALSE(session.capture.IsPrinting());
    }
}

} // namespace
