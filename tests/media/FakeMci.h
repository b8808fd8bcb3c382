// A scripted MCI channel and media shell on a fake clock: the channel logs every command as
// the media window would have sent it, and plays end when the test moves the clock past them.
#pragma once

#include "print/media/MciChannel.h"
#include "print/media/MediaShell.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mediatest {

class FakeMci : public media::MciChannel, public media::MediaShell {
public:
    // MciChannel
    media::MciReply send(const media::MciCommand &command, media::MciNotifySink *sink) override;
    void detach(media::MciNotifySink *sink) override;
    std::string errorText(uint32_t error) const override { return media::mciErrorText(error); }

    // MediaShell
    bool mediaDebug() const override { return debug; }
    bool extraInfo() const override { return false; }
    bool playWithMci() const override { return withMci; }
    bool askBadInterval() const override { return askInterval; }
    void setAskBadInterval(bool on) override { askInterval = on; }
    bool confirmCorrectedRange(const std::string &text, bool &dontAskAgain) override;
    void showError(const std::string &text) override { boxes.push_back(text); }
    void trace(const std::string &text) override { traces.push_back(text); }
    bool mayRecordForHost(const std::string &) override { return ++recordQuestions, recordAllowed; }
    void recordingIndicator(bool on) override { indicator.push_back(on); }
    bool mayPlayMp3(const std::string &) override { return ++mp3Questions, mp3Allowed; }
    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) override;

    // Moves the clock and delivers the notifications that fall due.
    void advance(std::chrono::milliseconds by);

    std::vector<std::string> log;    // commands, as described
    std::vector<std::string> boxes;  // error boxes shown
    std::vector<std::string> traces;
    std::vector<bool> indicator;
    std::set<std::string> failing;   // verbs+alias prefixes that fail, e.g. "put "
    uint32_t mediaLength = 10000;    // "status ... length", milliseconds
    std::string position = "4000";  // "status ... position"
    bool askInterval = true;
    bool debug = false, withMci = false;
    bool answerYes = true;
    bool recordAllowed = false;
    int recordQuestions = 0;
    bool mp3Allowed = false;
    int mp3Questions = 0;
    int questions = 0;
    int64_t now = 0;

private:
    struct Pending {
        int64_t due;
        uint32_t flag;
        uint32_t device;
        media::MciNotifySink *sink;
    };
    std::map<std::string, uint32_t> m_aliases; // alias -> device number
    std::vector<Pending> m_pending;
    uint32_t m_nextDevice = 1;
};

} // namespace mediatest
