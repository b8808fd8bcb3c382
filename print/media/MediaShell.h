// What the media window asks of the program around it: settings, questions, error boxes,
// traces, the consent to record for the host, whether MP3 files play, and a wait that keeps
// the program responsive.
// The program gives the real ones; tests give a fake clock and scripted answers.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace media {

class MediaShell {
public:
    virtual ~MediaShell() = default;

    // "MultiMediaDBG" and "ExtraInfo" both on: every media error gets a box.
    virtual bool mediaDebug() const = 0;
    // "ExtraInfo": the sound dialog's track texts show the frames too.
    virtual bool extraInfo() const = 0;
    // "Play_With_MCI": the MCI devices are the player of first choice (they are the only one
    // here; the setting is traced with every open).
    virtual bool playWithMci() const = 0;
    // "MCI_Warning": ask before playing a corrected range.
    virtual bool askBadInterval() const = 0;
    virtual void setAskBadInterval(bool on) = 0;
    // Yes/No under the settings key "MCI_Bad_Interval_Prompt"; `dontAskAgain` tells whether
    // the user ticked the box.
    virtual bool confirmCorrectedRange(const std::string &text, bool &dontAskAgain) = 0;
    // Shown once the operation at work has returned: the requester's answer comes first.
    virtual void showError(const std::string &text) = 0;
    virtual void trace(const std::string &text) = 0;

    // Recording on the host's request: the profile's permission ("off", "ask" or "allow"),
    // asked here each time; the program shows an indicator between the two calls below.
    virtual bool mayRecordForHost(const std::string &hostFile) = 0;
    virtual void recordingIndicator(bool on) = 0;

    // Whether an MP3 file may be played: only when the host's server has the MP3 support,
    // with the user told once (naming the file) when it lacks it.
    virtual bool mayPlayMp3(const std::string &file) = 0;

    // Pumps messages until `done` holds or the time is up; false on time-out.
    virtual bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) = 0;
};

// The host's file cache of the remote GUI: where a host recording lands and how it gets back.
class HostFileCache {
public:
    virtual ~HostFileCache() = default;
    virtual std::string cacheFileName(const std::string &hostFile) = 0;
    virtual bool transferToHost(const std::string &localFile, const std::string &hostFile) = 0;
};

} // namespace media
