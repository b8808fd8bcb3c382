// The media window's command tables on a fake MCI channel and clock: aliases, open texts,
// ranges, pause as stop and close, resume, loop, notifications, track information, recording.
#include "FakeMci.h"

#include "print/media/CMCIWnd.h"
#include "print/media/MediaCodes.h"
#include "print/media/MediaMixer.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <array>

using namespace media;
using namespace std::chrono_literals;

namespace {

// These tests run CMCIWnd against a FakeMci, which stands in for both the command channel and the
// window's surroundings and records each command text in its log. A test calls the window,
// compares the recorded texts, then moves the fake clock with advance, which is when ends and
// stops reach the Requester as notifications. The fixture is new for each test, so its window's
// alias counter starts at 0. Some tests build further windows or channels where a count or a log
// has to start afresh.
struct Requester : MciNotifySink {
    void mciNotify(uint32_t flag, uint32_t device) override { seen.push_back({flag, device}); }
    std::vector<std::pair<uint32_t, uint32_t>> seen;
};

class MciWnd : public ::testing::Test {
protected:
    // It comes before wnd, which is constructed from it, and is therefore destroyed after it.
    mediatest::FakeMci mci;
    CMCIWnd wnd{mci, mci};
    Requester host;

    // A pattern's "%u" replaced by the alias counter it expects.
    static std::string withAlias(std::string pattern, unsigned n)
    {
        // The loop ends because the digits put in never contain "%u" themselves. With n = 1, "stop
        // curr_waveaudio_%u" becomes "stop curr_waveaudio_1".
        for (size_t at; (at = pattern.find("%u")) != std::string::npos;)
            pattern.replace(at, 2, std::to_string(n));
        return pattern;
    }

    // Matches a whole command text anywhere in the log, so blanks at the end count and order does
    // not. Where a command has to be the last one, the tests look at mci.log.back() instead.
    bool sent(const std::string &text) const
    {
        return std::find(mci.log.begin(), mci.log.end(), text) != mci.log.end();
    }
};

} // namespace

TEST_F(MciWnd, AliasesAndOpenTexts)
{
    // A device argument of 0 leaves the choice to the file name: .wav gives waveaudio here, and
    // .MID and .avi below give a sequencer and a film.
    EXPECT_TRUE(wnd.Open("a.wav", kModeReplace, 0, &host, 0, nullptr));
    EXPECT_TRUE(wnd.Open("b.wav", kModeReplace, 0, &host, 0, nullptr));
    EXPECT_TRUE(sent("open \"a.wav\" type waveaudio alias curr_waveaudio_0 "));
    EXPECT_TRUE(sent("open \"b.wav\" type waveaudio alias curr_waveaudio_1 "));
    EXPECT_TRUE(sent("set curr_waveaudio_0 time format milliseconds"));

    // A second window on the same channel counts its aliases from 0 again, though the log is
    // shared. Within a window one counter serves all device types: the sequencer takes 0 and the
    // film after it 1.
    CMCIWnd fresh(mci, mci);
    EXPECT_TRUE(fresh.Open("song.MID", 0, 0, &host, 0, nullptr));
    EXPECT_TRUE(sent("open \"song.MID\" type sequencer alias curr_sequencer_0 ")) << "keeps the name's case";
    EXPECT_TRUE(fresh.Open("clip.avi", 0, 0, &host, 0, nullptr));
    // A film is opened without a type. That leaves two blanks in the command where the type would
    // stand and an empty name in the alias, "curr__1".
    EXPECT_TRUE(sent("open \"clip.avi\"  alias curr__1 "));
    // An extension with no device is refused before anything is sent, so the log must keep its
    // length. Without debugging no box is shown either.
    const size_t before = mci.log.size();
    EXPECT_FALSE(fresh.Open("x.txt", 0, 0, &host, 0, nullptr));
    EXPECT_EQ(mci.log.size(), before);
    EXPECT_TRUE(mci.boxes.empty());

    // With the media debugging a file no device plays is told, and every open is traced.
    mci.debug = true;
    EXPECT_FALSE(fresh.Open("x.txt", 0, 0, &host, 0, nullptr));
    EXPECT_EQ(mci.boxes, std::vector<std::string>{"Device = 0 (0x0000) - No media device plays this file\nFile='x.txt'"});
    EXPECT_NE(std::find(mci.traces.begin(), mci.traces.end(), "\nOpen(x.txt): -> PLAY_WITH_MCI=FALSE"), mci.traces.end());
    mci.debug = false;
    mci.boxes.clear();

    CMCIWnd cd(mci, mci);
    // Device 3 is the CD: the bare letter "D" gets its colon in the command, and times are set to
    // tmsf where a wave uses milliseconds.
    EXPECT_TRUE(cd.Open("D", 0, 3, &host, 0, nullptr));
    EXPECT_TRUE(sent("open \"D:\" type cdaudio alias curr_cdaudio_0 "));
    EXPECT_TRUE(sent("set curr_cdaudio_0 time format tmsf"));
}

TEST_F(MciWnd, AFileNameWithQuotesStaysOutOfTheCommand)
{
    // The name contains quotes and words that would read as an alias of its own. The item must
    // keep the window's alias and remember the file name unchanged.
    EXPECT_TRUE(wnd.Open("x\" alias evil wait \".wav", kModeReplace, 4, &host, 0, nullptr));
    ASSERT_EQ(wnd.items().size(), 1u);
    EXPECT_EQ(wnd.items()[0]->Alias, "curr_waveaudio_0");
    EXPECT_EQ(wnd.items()[0]->WinFile, "x\" alias evil wait \".wav");
}

TEST_F(MciWnd, SameDeviceWithoutReplaceIsRefusedAndReplaceStopsTheFirst)
{
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(wnd.PlayRange("a.wav", {0, 4}, &first, &host, 0, 0, 0));
    // Mode 0 lacks kModeReplace, so a second wave is turned away while the first holds the device.
    EXPECT_FALSE(wnd.PlayRange("b.wav", {0, 4}, &second, &host, 0, 0, 0));
    ASSERT_EQ(mci.boxes.size(), 1u) << "open failures always show";
    // rfind with position 0 tests whether the text starts with the prefix, here the error number.
    // The wording after the colon is left open.
    EXPECT_EQ(mci.boxes[0].rfind("MCI Error=" + std::to_string(kMciErrDeviceLocked) + ":", 0), 0u) << mci.boxes[0];
    ASSERT_TRUE(wnd.PlayRange("b.wav", {kModeReplace, 4}, &second, &host, 0, 0, 0));
    EXPECT_TRUE(sent("stop curr_waveaudio_0"));
    // The clock has not moved since the replacing call, so the first item must already be gone
    // when PlayRange returns.
    ASSERT_EQ(wnd.items().size(), 1u);
    EXPECT_EQ(wnd.items()[0]->WinFile, "b.wav");
    EXPECT_EQ(second, 1u) << "item numbers are reused";
}

TEST_F(MciWnd, RangesAndTheirCorrection)
{
    // yes is the answer given when the window asks whether to correct a range, and played is the
    // command that must follow from it.
    struct Case {
        uint32_t start, end;
        bool yes;
        const char *played;
    };
    // The medium ends at 10000. A start of 0 is sent as 1 and an end of 0 leaves out "to". With a
    // yes, a start of 12000 is pulled back to 10000 and an end of 15000 likewise; with a no, 12000
    // is sent as it was asked for.
    const Case cases[] = {
        {0, 0, true, "play curr_waveaudio_%u  notify from 1"},
        {5000, 9000, true, "play curr_waveaudio_%u  notify from 5000 to 9000"},
        {12000, 0, true, "play curr_waveaudio_%u  notify from 10000"},
        {2000, 15000, true, "play curr_waveaudio_%u  notify from 2000 to 10000"},
        {12000, 0, false, "play curr_waveaudio_%u  notify from 12000"},
    };
    unsigned alias = 0;
    for (const auto &c : cases) {
        mci.answerYes = c.yes;
        uint32_t n = 0;
        ASSERT_TRUE(wnd.PlayRange("a.wav", {kModeReplace, 4}, &n, &host, 0, c.start, c.end));
        // Each case replaces the one before and opens under a new alias, so the expected number
        // rises by one per case.
        EXPECT_EQ(mci.log.back(), withAlias(c.played, alias++));
    }
    // Only the ranges beyond 10000 raise a question: the two starts at 12000 and the end at 15000.
    // The first two cases fit and ask nothing.
    EXPECT_EQ(mci.questions, 3);
}

// An MP3 file (".MP3" anywhere in the name, in any case) plays only when the program allows
// it; a refused one fails before anything is opened, with the window's error for a failure.
TEST_F(MciWnd, AnMp3FilePlaysOnlyWhenTheProgramAllowsIt)
{
    struct Case {
        const char *name;
        bool mp3;
    };
    const Case cases[] = {{"x.mp3", true}, {"X.MP3", true}, {"a.mp3.wav", true}, {"x.wav", false}};
    for (const bool allowed : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (allowed ? " allowed" : " refused"));
            // A channel and window per case keep the log and mp3Questions at zero, so one case
            // cannot answer for another.
            mediatest::FakeMci channel;
            channel.mp3Allowed = allowed;
            CMCIWnd window(channel, channel);
            uint32_t n = 0;
            const bool played = window.PlayRange(c.name, {kModeReplace, kDeviceByFile}, &n, &host, 0, 0, 0);
            // Only the beginning of the open command is compared, up to the closing quote of the
            // name. The device type chosen for an MP3 name is not part of this test.
            const bool opened = std::any_of(channel.log.begin(), channel.log.end(), [&](const std::string &t) {
                return t.rfind("open \"" + std::string(c.name) + "\"", 0) == 0;
            });
            EXPECT_EQ(channel.mp3Questions, c.mp3 ? 1 : 0);
            if (c.mp3 && !allowed) {
                EXPECT_FALSE(played);
                // The streamed log.front() is evaluated only when the expectation fails, and then
                // the log has an entry to show.
                EXPECT_TRUE(channel.log.empty()) << channel.log.front();
                EXPECT_EQ(window.lastError().rfind("MCI Error=" + std::to_string(kMciErrDeviceNotReady) + ":", 0), 0u)
                    << window.lastError();
                // The caller's number is still 0 after a refusal, so 0 can be told apart from a
                // real item.
                EXPECT_EQ(n, 0u);
            } else {
                EXPECT_TRUE(opened);
                EXPECT_TRUE(played);
                EXPECT_NE(n, 0u);
            }
        }
    }
}

TEST_F(MciWnd, PauseStopsAndClosesResumeReopensAtThePosition)
{
    // The stop's notification closes the paused device; a resume can come before it is served.
    for (const bool servedBeforeResume : {true, false}) {
        SCOPED_TRACE(servedBeforeResume ? "notification served before the resume" : "resume at once");
        // Each pass has its own channel and window, so both expect alias 0 for the first play and
        // alias 1 for the resumed one.
        mediatest::FakeMci channel;
        CMCIWnd window{channel, channel};
        Requester requester;
        const auto said = [&channel](const std::string &text) {
            return std::find(channel.log.begin(), channel.log.end(), text) != channel.log.end();
        };
        uint32_t n = 0;
        ASSERT_TRUE(window.PlayRange("a.wav", {0, 4}, &n, &requester, 0, 0, 0));
        channel.advance(1000ms);
        // Pausing asks for the position before it stops, since the device is closed afterwards and
        // the resume needs the place to start from.
        ASSERT_TRUE(window.PauseMedia(n));
        EXPECT_TRUE(said("status curr_waveaudio_0 position"));
        EXPECT_TRUE(said("stop curr_waveaudio_0"));
        if (servedBeforeResume) {
            // A short step of the clock is enough to serve the stop's notification, and serving it
            // is what closes the device.
            channel.advance(10ms);
            EXPECT_TRUE(said("close curr_waveaudio_0"));
            ASSERT_EQ(requester.seen.size(), 1u) << "told once when the pause takes effect";
            EXPECT_EQ(requester.seen[0].first, kNotifyAborted);

            std::vector<uint32_t> v(3);
            ASSERT_TRUE(window.GetTrackInfo(n, kTrackLength | kTrackPosition | kTrackState, v));
            // The position is packed with the seconds in the third byte: 4000 ms is 4 seconds, so
            // 4 << 16. The resume below starts from the same 4000.
            EXPECT_EQ(v[1], 4u << 16) << "the remembered position, packed";
            EXPECT_EQ(v[2], kStatePaused);
        }

        ASSERT_TRUE(window.ResumeMedia(n));
        // In the second pass no notification has been served yet, so the resume itself has to
        // close the old device before it opens the file again.
        EXPECT_TRUE(said("close curr_waveaudio_0"));
        EXPECT_TRUE(said("open \"a.wav\" type waveaudio alias curr_waveaudio_1 "));
        EXPECT_EQ(channel.log.back(), "play curr_waveaudio_1  notify from 4000");
        // In the second pass the old stop's notification may still be due here. It must neither
        // tell the requester a second time nor disturb the item that now plays under the new
        // alias.
        channel.advance(10ms);
        ASSERT_EQ(requester.seen.size(), 1u) << "told once when the pause takes effect";
        EXPECT_EQ(requester.seen[0].first, kNotifyAborted);
        ASSERT_EQ(window.items().size(), 1u);
        // The resumed item has a new alias but keeps its number, so the caller's n stays valid
        // across a pause.
        EXPECT_EQ(window.items()[0]->DevID, n);
        EXPECT_FALSE(window.items()[0]->Paused);
        // Well past the end of the medium, so the resumed play finishes. This second notification
        // reports success, and only then does the item leave the list.
        channel.advance(20000ms);
        ASSERT_EQ(requester.seen.size(), 2u);
        EXPECT_EQ(requester.seen[1].first, kNotifySuccessful);
        EXPECT_TRUE(window.items().empty());
    }
}

TEST_F(MciWnd, LoopTellsTheRequesterAtEveryEndAndKeepsTheNumber)
{
    uint32_t n = 0;
    ASSERT_TRUE(wnd.PlayRange("a.wav", {kModeLoop, 4}, &n, &host, 0, 0, 0));
    // Each step reaches one end of the 10000 ms medium. The requester hears of both, while the
    // item stays and plays again under the same number.
    mci.advance(10000ms);
    mci.advance(10000ms);
    EXPECT_EQ(host.seen.size(), 2u);
    ASSERT_EQ(wnd.items().size(), 1u);
    EXPECT_EQ(wnd.items()[0]->DevID, n);
    EXPECT_TRUE(wnd.CloseMedia(n));
    // The stop is reported through the clock as well. After this step the item is gone and the
    // last flag is kNotifyAborted, which sets a close apart from an end.
    mci.advance(10ms);
    EXPECT_TRUE(wnd.items().empty());
    EXPECT_EQ(host.seen.back().first, kNotifyAborted);
}

TEST_F(MciWnd, TrackInfoOfAMissingItemAndTheHostPacket)
{
    // The sevens show that all three slots are written: an item that does not exist answers
    // kStateNoItem in the first and 0 in the others, and the call still succeeds.
    std::vector<uint32_t> v(3, 7);
    EXPECT_TRUE(wnd.GetTrackInfo(9, kTrackLength | kTrackPosition | kTrackState, v));
    EXPECT_EQ(v, (std::vector<uint32_t>{kStateNoItem, 0, 0}));
    EXPECT_FALSE(wnd.GetTrackInfo(9, kTrackLength, v));

    // The host's request is a block of 46 bytes with little-endian numbers. For playing, the mode
    // is at 26 and the start at 34; the window writes the item's number back at 16.
    std::array<uint8_t, 46> packet{};
    platform::storeLe32(&packet[26], kModeReplace);
    platform::storeLe32(&packet[34], 5000);
    platform::storeLe32(&packet[42], 0x200);
    ASSERT_TRUE(wnd.PlayMedia("a.wav", packet, &host, 0));
    EXPECT_EQ(platform::loadLe32(&packet[16]), 1u);
    EXPECT_EQ(mci.log.back(), "play curr_waveaudio_0  notify from 5000");
    // Twenty bytes reach past the number at 16 but not to the mode at 26, so the request is
    // refused.
    std::array<uint8_t, 20> shortPacket{};
    EXPECT_FALSE(wnd.PlayMedia("a.wav", shortPacket, &host, 0));
}

TEST_F(MciWnd, RecordingCommands)
{
    struct Case {
        uint32_t mode;
        int32_t start;
        uint32_t length;
        const char *open;
        const char *record;
    };
    // A length of 0 leaves out "to". With a start of 2000 and a length of 3000 the end is 2000 +
    // 3000 = 5000. A start of -1 appends: the window seeks to the end, at 4000 here, and records
    // to 4000 + 3000 = 7000 without a "from".
    const Case cases[] = {
        {kModeNewRecording, 0, 0, "open new type waveaudio alias curr_waveaudio_%u",
         "record curr_waveaudio_%u notify  insert from 0"},
        {kModeOverwrite, 2000, 3000, "open \"r.wav\" type waveaudio alias curr_waveaudio_%u",
         "record curr_waveaudio_%u notify  overwrite from 2000 to 5000"},
        {0, -1, 3000, "open \"r.wav\" type waveaudio alias curr_waveaudio_%u",
         "record curr_waveaudio_%u notify  insert to 7000"},
    };
    unsigned alias = 0;
    for (const auto &c : cases) {
        std::array<uint8_t, 46> request{};
        platform::storeLe32(&request[26], c.mode);
        platform::storeLe32(&request[34], c.length);
        // For a recording the same block is read differently: the length is at 34 and the start at
        // 38. The start is signed, so -1 is stored as 0xFFFFFFFF.
        platform::storeLe32(&request[38], uint32_t(c.start));
        uint32_t n = 0;
        ASSERT_TRUE(wnd.RecordMedia("r.wav", request, &n, &host, nullptr));
        EXPECT_TRUE(sent(withAlias(c.open, alias))) << c.open;
        EXPECT_EQ(mci.log.back(), withAlias(c.record, alias++));
        // None of the modes replaces, so the take has to be closed, and its stop served, before
        // the next case can have the wave device.
        EXPECT_TRUE(wnd.CloseMedia(n));
        mci.advance(10ms);
    }
    EXPECT_TRUE(sent("seek curr_waveaudio_2 to end"));
    EXPECT_TRUE(sent("save curr_waveaudio_1 \"r.wav\" wait"));

    std::array<uint8_t, 46> synchronous{};
    // This request waits but leaves the length at 0, which in the first case above gives a record
    // command without an end.
    platform::storeLe32(&synchronous[26], kModeWait);
    const size_t before = mci.log.size();
    EXPECT_FALSE(wnd.RecordMedia("r.wav", synchronous, nullptr, &host, nullptr));
    EXPECT_EQ(mci.log.size(), before) << "refused before anything is sent";
}

TEST_F(MciWnd, ARecordingThatCannotStartLeavesNoDeviceOpen)
{
    // Each case lets one step after the open fail. The seek is sent only for a start of -1, and
    // the record is tried both with and without a seek before it.
    const struct {
        const char *failing;
        int32_t start;
    } cases[] = {{"set ", 0}, {"seek ", -1}, {"record ", 0}, {"record ", -1}};
    unsigned alias = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        mci.failing = {c.failing};
        std::array<uint8_t, 46> request{};
        platform::storeLe32(&request[34], 1000);
        platform::storeLe32(&request[38], uint32_t(c.start));
        EXPECT_FALSE(wnd.RecordMedia("r.wav", request, nullptr, &host, nullptr));
        // The device is already open when the step fails, so the close has to be the last command.
        // The failed attempt still uses up an alias.
        EXPECT_EQ(mci.log.back(), withAlias("close curr_waveaudio_%u", alias++));
        EXPECT_TRUE(wnd.items().empty());
    }
    // A track that cannot be played likewise.
    mci.failing = {"play "};
    EXPECT_FALSE(wnd.PlayCDTrack(nullptr, 'E', &host, 1, 2));
    // Only the beginning is compared, as the alias number does not matter here.
    EXPECT_EQ(mci.log.back().rfind("close curr_cdaudio_", 0), 0u) << mci.log.back();
    EXPECT_TRUE(wnd.items().empty());
}

namespace {
// A cache without files: it maps a host name to "/cache/" plus that name and notes each transfer
// as "local>host", reporting success.
struct Cache : HostFileCache {
    std::string cacheFileName(const std::string &host) override { return "/cache/" + host; }
    bool transferToHost(const std::string &local, const std::string &host) override
    {
        sent.push_back(local + ">" + host);
        return true;
    }
    std::vector<std::string> sent;
};
} // namespace

TEST_F(MciWnd, RecordingForTheHostNeedsConsentAndIsSentBack)
{
    Cache cache;
    std::array<uint8_t, 46> request{};
    platform::storeLe32(&request[34], 3000);
    // The fake refuses consent until recordAllowed is set. The refused attempt takes no alias
    // either, as the next one still opens curr_waveaudio_0.
    EXPECT_FALSE(wnd.RecordMedia("VOICE.WAV", request, nullptr, &host, &cache));
    EXPECT_TRUE(mci.log.empty()) << "nothing is opened without consent";

    mci.recordAllowed = true;
    uint32_t n = 0;
    ASSERT_TRUE(wnd.RecordMedia("VOICE.WAV", request, &n, &host, &cache));
    EXPECT_TRUE(sent("open \"/cache/VOICE.WAV\" type waveaudio alias curr_waveaudio_0"));
    EXPECT_EQ(mci.indicator, std::vector<bool>{true});
    // Far beyond the 3000 ms asked for. At the end the take is saved under its cache name, sent to
    // the host under its own name, and the mark is taken off.
    mci.advance(10000ms);
    EXPECT_TRUE(sent("save curr_waveaudio_0 \"/cache/VOICE.WAV\" wait"));
    EXPECT_EQ(cache.sent, std::vector<std::string>{"/cache/VOICE.WAV>VOICE.WAV"});
    EXPECT_EQ(mci.indicator, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.seen.size(), 1u);
    EXPECT_EQ(host.seen[0].first, kNotifySuccessful);
    EXPECT_TRUE(wnd.items().empty());
}

// Every recording the host starts is asked for and goes into the cache; one without a name never
// starts; the mark shows while any input is open, the host's or the user's own.
TEST_F(MciWnd, EveryRecordingIsNamedAskedForAndMarked)
{
    struct Case {
        const char *file;
        bool forHost, allowed, started;
        int questions;
        const char *saved; // the save command's file, for a take that started
    };
    // A missing name is refused before the question, so it counts 0 questions. The user's own
    // recording is never asked about, which is why the last row starts although allowed is false.
    const Case cases[] = {
        {"", true, true, false, 0, nullptr},
        {"VOICE.WAV", true, false, false, 1, nullptr},
        {"VOICE.WAV", true, true, true, 1, "\"/cache/VOICE.WAV\""},
        {"", false, true, false, 0, nullptr},
        {"mine.wav", false, false, true, 0, "\"mine.wav\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.forHost ? " for the host" : " of the user's"));
        // The cases share one channel, so its log, marks and questions are cleared. The window's
        // alias counter runs on, and the save command is therefore searched for the file name
        // only.
        mci.log.clear();
        mci.indicator.clear();
        mci.recordQuestions = 0;
        mci.recordAllowed = c.allowed;
        Cache cache;
        std::array<uint8_t, 46> request{};
        platform::storeLe32(&request[26], kModeNewRecording);
        platform::storeLe32(&request[34], 2000);
        uint32_t n = 0;
        EXPECT_EQ(wnd.RecordMedia(c.file, request, &n, &host, c.forHost ? &cache : nullptr), c.started);
        EXPECT_EQ(mci.recordQuestions, c.questions);
        if (!c.started) {
            EXPECT_TRUE(mci.log.empty()) << "nothing is opened";
            EXPECT_TRUE(mci.indicator.empty());
            // Leaving here also keeps the null saved of these rows away from the search below.
            continue;
        }
        EXPECT_EQ(mci.indicator, std::vector<bool>{true});
        mci.advance(std::chrono::milliseconds(mci.mediaLength) + 1000ms);
        // The close has to follow the save, since the save command needs the alias to be open.
        EXPECT_EQ(mci.log.back().rfind("close", 0), 0u);
        EXPECT_TRUE(std::any_of(mci.log.begin(), mci.log.end(), [&](const std::string &line) {
            return line.starts_with("save ") && line.find(c.saved) != std::string::npos;
        }));
        EXPECT_EQ(mci.indicator, (std::vector<bool>{true, false}));
        EXPECT_TRUE(wnd.items().empty());
    }
}

// The takes of a looping recording for the host go to the cache's file, as the first one did.
TEST_F(MciWnd, EveryTakeOfALoopGoesToTheCache)
{
    Cache cache;
    mci.recordAllowed = true;
    mci.mediaLength = 1000; // each take ends after a second
    std::array<uint8_t, 46> request{};
    platform::storeLe32(&request[26], kModeNewRecording | kModeLoop);
    platform::storeLe32(&request[34], 1000);
    uint32_t n = 0;
    ASSERT_TRUE(wnd.RecordMedia("VOICE.WAV", request, &n, &host, &cache));
    // Each step is longer than one take, so the loop ends a take and starts the next at least
    // twice before it is closed.
    mci.advance(1500ms);
    mci.advance(1500ms);
    EXPECT_TRUE(wnd.CloseMedia(n));
    mci.advance(2000ms);
    std::vector<std::string> saves;
    for (const std::string &line : mci.log)
        if (line.starts_with("save "))
            saves.push_back(line.substr(line.find('"')));
    ASSERT_GE(saves.size(), 2u);
    for (const std::string &file : saves)
        EXPECT_EQ(file, "\"/cache/VOICE.WAV\" wait");
    EXPECT_EQ(mci.recordQuestions, 1) << "one question covers the loop";
    EXPECT_EQ(mci.indicator.back(), false);
    EXPECT_TRUE(wnd.items().empty());
}

TEST_F(MciWnd, AStopWhoseSaveKeepsFailingEnds)
{
    std::array<uint8_t, 46> request{};
    uint32_t n = 0;
    ASSERT_TRUE(wnd.RecordMedia("r.wav", request, &n, &host, nullptr));
    // Set only now, so that the recording itself starts undisturbed and the failure meets the
    // stop.
    mci.failing.insert("save ");
    // This is the fake clock, so the bound measures the time the window spends waiting, not how
    // fast the test runs.
    const int64_t started = mci.now;
    EXPECT_TRUE(wnd.CloseMedia(n));
    EXPECT_LE(mci.now - started, 2000) << "bounded by one failed save";
    EXPECT_TRUE(host.seen.empty()) << "a failed save tells nobody";
}

TEST_F(MciWnd, CdDoorAndTracks)
{
    EXPECT_TRUE(wnd.SetCDDoor('E', true, 3));
    EXPECT_TRUE(sent("open \"E:\" type cdaudio alias curr_cdaudio_0"));
    EXPECT_TRUE(sent("set curr_cdaudio_0 door open"));
    EXPECT_TRUE(wnd.SetCDDoor('E', false, 3));
    // Every door command opens the drive under an alias of its own, 0 and then 1, so the track
    // below gets 2.
    EXPECT_TRUE(sent("set curr_cdaudio_1 door closed"));
    uint32_t n = 0;
    ASSERT_TRUE(wnd.PlayCDTrack(&n, 'E', &host, 2, 3));
    EXPECT_TRUE(sent("open \"E:\" type cdaudio alias curr_cdaudio_2 shareable"));
    EXPECT_EQ(mci.log.back(), "play curr_cdaudio_2  notify from 2 to 3");
}

TEST_F(MciWnd, ListingAndCloseAll)
{
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(wnd.PlayRange("a.wav", {0, 4}, &a, &host, 0, 0, 0));
    // A wave and a sequencer are different devices, so both play at once without kModeReplace.
    ASSERT_TRUE(wnd.PlayRange("s.mid", {0, 2}, &b, &host, 0, 0, 0));
    std::string text;
    wnd.ListItems(text);
    EXPECT_EQ(std::count(text.begin(), text.end(), '-') >= 32, true);
    EXPECT_NE(text.find("-Fname='s.mid'"), std::string::npos);
    EXPECT_NE(text.find("\nstatus=playing"), std::string::npos);
    wnd.CloseAll();
    // The list is empty as soon as CloseAll returns, with no step of the clock.
    EXPECT_TRUE(wnd.items().empty());
}

namespace {

// A mixer whose recording line offers MICROPHONE and LINEIN, one at a time, or no selector.
class SelectorBackend : public MixerBackend {
public:
    uint32_t deviceCount() override { return 1; }
    std::optional<std::vector<MixerLine>> lines(uint32_t) override { return std::vector<MixerLine>{}; }
    std::optional<std::vector<uint32_t>> volume(uint32_t, uint32_t) override { return std::nullopt; }
    bool setVolume(uint32_t, uint32_t, const std::vector<uint32_t> &) override { return false; }
    std::optional<bool> mute(uint32_t, uint32_t) override { return std::nullopt; }
    bool setMute(uint32_t, uint32_t, bool) override { return false; }
    std::optional<RecordChoice> recordChoice(uint32_t) override
    {
        if (!selector)
            return std::nullopt;
        // The first value is the set of sources offered, 0x800 for MICROPHONE and 0x1000 for
        // LINEIN; then comes the one selected, and true for a line that takes only one at a time.
        return RecordChoice{0x800 | 0x1000, selected, true};
    }
    bool selectRecordSource(uint32_t, uint32_t code) override
    {
        selected = code;
        return true;
    }
    bool selector = true;
    // Starts on MICROPHONE, so that a recording from LINEIN shows as a change.
    uint32_t selected = 0x800;
};

} // namespace

TEST_F(MciWnd, ARecordingSetsItsSourceFirst)
{
    SelectorBackend backend;
    MediaMixer mixer(backend, mci);
    CMCIWnd withMixer(mci, mci, &mixer);
    std::array<uint8_t, 46> request{};
    // For a recording the field at 42 names the source, which the window selects through the mixer
    // before it opens the device.
    platform::storeLe32(&request[42], 0x1000); // LINEIN on device 0
    ASSERT_TRUE(withMixer.RecordMedia("r.wav", request, nullptr, &host, nullptr));
    EXPECT_EQ(backend.selected, 0x1000u);

    // Cleared after the recording that started, so the empty log at the end speaks for the three
    // refusals alone.
    mci.log.clear();
    platform::storeLe32(&request[42], 0x800 | 0x1000);
    EXPECT_FALSE(withMixer.RecordMedia("r.wav", request, nullptr, &host, nullptr)) << "two sources on a one-source line";
    platform::storeLe32(&request[42], 0x10000);
    EXPECT_FALSE(withMixer.RecordMedia("r.wav", request, nullptr, &host, nullptr)) << "a source not offered";
    backend.selector = false;
    platform::storeLe32(&request[42], 0x800);
    EXPECT_FALSE(withMixer.RecordMedia("r.wav", request, nullptr, &host, nullptr)) << "no selector";
    EXPECT_TRUE(mci.log.empty()) << "nothing opened for a refused source";
}
