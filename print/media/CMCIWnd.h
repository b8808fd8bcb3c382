// The media window: owns the open media items, sends the MCI commands that open, play, pause,
// record and close them, and turns their notifications into the requester's MM_MCINOTIFY.
// Host programs reach it through the remote GUI's media commands (see MediaCommands.h).
#pragma once

#include "print/media/CMCIObj.h"
#include "print/media/MciChannel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

class MediaMixer;
class MediaShell;

struct PlayRequest {
    uint32_t mode = 0;
    uint32_t deviceCode = 0;
};

// Answer of GetTrackInfo: values in the order length, position, state, as asked.
inline constexpr uint8_t kTrackLength = 0x01;
inline constexpr uint8_t kTrackPosition = 0x02;
inline constexpr uint8_t kTrackState = 0x04;

class CMCIWnd : private MciNotifySink {
public:
    // Without a mixer a recording cannot choose its source.
    CMCIWnd(MciChannel &channel, MediaShell &shell, MediaMixer *mixer = nullptr);
    ~CMCIWnd() override;
    CMCIWnd(const CMCIWnd &) = delete;
    CMCIWnd &operator=(const CMCIWnd &) = delete;

    // Command channel.
    bool IssueMCI_Cmd(const MciCommand &command, bool createItem = false, CMCIObj **item = nullptr);
    // The sound dialog's command box: the one place where a typed text is parsed.
    bool SendCommand(const std::string &typed, std::string &answer);
    bool ReportMCIError(uint32_t code, const std::string &extra);

    // Opening.
    bool SelectDevice(uint32_t deviceCode, const std::string &file);
    bool Open(const std::string &file, uint32_t mode, uint32_t deviceCode, MciNotifySink *notify,
              uint32_t videoWindow, CMCIObj **item, const std::string &extraOpenWords = {});

    // Playing. An MP3 file plays only where the program allows it; refused, nothing is opened.
    bool PlayRange(const std::string &file, PlayRequest request, uint32_t *itemNumber,
                   MciNotifySink *notify, uint32_t videoWindow, uint32_t start, uint32_t end);
    // The host's cwPlay packet: mode at 26, range at 34 and 38, device word at 42; the new
    // item number is written at 16. False, with nothing played, for a packet too short.
    bool PlayMedia(const std::string &file, std::span<uint8_t> packet, MciNotifySink *notify,
                   uint32_t videoWindow);
    // A film in one of the program's windows (a picture window's), by its screen handle: the
    // player takes whatever the file holds, with no one told of its end. A failure shows no box
    // of its own (unless the media debug settings ask for them): the caller tells the reason.
    bool PlayInWindow(const std::string &file, uint32_t mode, uint32_t *itemNumber, uint32_t videoWindow);
    bool PauseMedia(uint32_t itemNumber);
    bool ResumeMedia(uint32_t itemNumber);
    bool CloseMedia(uint32_t itemNumber);
    void CloseAll();
    bool GetTrackInfo(uint32_t itemNumber, uint8_t wanted, std::vector<uint32_t> &values);
    // The size of a film's own picture; false for an item without one.
    bool GetVideoSize(uint32_t itemNumber, uint32_t &width, uint32_t &height);
    void ListItems(std::string &text);

    // Recording. `request` is the first 46 bytes of the host's cwRecord packet (or a zeroed
    // record from the sound dialog); the new item number is written at 16. With a cache the
    // file is the host's name, the take goes to the cache's file for it and the recording needs
    // the user's consent; a recording without a file name is refused. The mark shows while any
    // input is open. The source word at 42 names the sources in bits 8-27 and the mixer device
    // in bits 28-31.
    bool RecordMedia(const std::string &file, std::span<uint8_t> request, uint32_t *itemNumber,
                     MciNotifySink *notify, HostFileCache *cache);

    // CD audio through MCI.
    bool SetCDDoor(char driveLetter, bool open, uint32_t deviceCode);
    bool PlayCDTrack(uint32_t *itemNumber, char driveLetter, MciNotifySink *notify,
                     uint32_t firstTrack, uint32_t lastTrack);

    const std::vector<std::unique_ptr<CMCIObj>> &items() const { return m_items; }
    const std::string &lastError() const { return m_lastErrorText; }

private:
    struct Request {
        std::string file, playCmd, alias, devName, typeClause;
        uint32_t devNr = 0;
        bool loop = false, synch = false, recording = false;
        MciNotifySink *notify = nullptr;
        uint32_t videoWindow = 0;
        uint32_t start = 0, end = 0, mode = 0;
    };
    // Forces error boxes on while the commands of an open, a play or a record run.
    class ForcedErrorBoxes {
    public:
        explicit ForcedErrorBoxes(CMCIWnd &w) : m_w(w) { ++m_w.m_forcedErrorBoxes; }
        ~ForcedErrorBoxes() { --m_w.m_forcedErrorBoxes; }
        ForcedErrorBoxes(const ForcedErrorBoxes &) = delete;
        ForcedErrorBoxes &operator=(const ForcedErrorBoxes &) = delete;

    private:
        CMCIWnd &m_w;
    };

    void mciNotify(uint32_t flag, uint32_t mciDeviceId) override;
    void onNotify(uint32_t flag, uint32_t mciDeviceId, uint32_t itemNumber);

    bool IsMP3Allowed(const std::string &name);
    bool playFile(const std::string &file, PlayRequest request, uint32_t *itemNumber,
                  const std::string &range, MciNotifySink *notify, uint32_t videoWindow);
    std::string checkPlayRange(CMCIObj &item, const std::string &range, bool ask, uint32_t &start,
                               uint32_t &end);
    bool play(CMCIObj &item, bool reopen);
    bool replay(CMCIObj &item, bool reopen);
    bool stopItem(CMCIObj &item);
    bool stopByDevice(uint32_t mode, const std::string &deviceType);
    bool saveRecording(CMCIObj &item, uint32_t code, bool clearOnFailure);
    bool rerecord(CMCIObj &item);
    bool startRecording(const std::string &localFile, const std::string &hostFile, std::span<uint8_t> request,
                        uint32_t *itemNumber, MciNotifySink *notify, HostFileCache *cache);
    void showRecordingMark();
    void waitForItem(uint32_t itemNumber, std::chrono::milliseconds timeout, bool waitRecording);
    void onWaitTimeout();

    CMCIObj *byNumber(uint32_t itemNumber) const;
    CMCIObj *byDevice(uint32_t mciDeviceId) const;
    uint32_t nextFreeNumber() const;
    void removeItem(const CMCIObj *item);
    // Closes the device of an item whose number the caller never learns, which would stay
    // open under its alias out of anyone's reach, and removes the item; false.
    bool dropItem(CMCIObj *item);
    bool send(std::string text, const std::string &element = {});
    bool errorBoxesShown() const;

    MciChannel &m_channel;
    MediaShell &m_shell;
    MediaMixer *m_mixer;
    Request m_request;
    std::vector<std::unique_ptr<CMCIObj>> m_items;
    uint16_t m_aliasCounter = 0;
    int m_forcedErrorBoxes = 0;
    // A film for one of the program's windows: its caller tells the user the reason itself.
    bool m_callerTells = false;
    std::string m_lastErrorText;
    std::string m_lastReturn;
    bool m_closing = false;
    uint32_t m_awaited = 0; // item number a wait is waiting for, 0 for none
    bool m_recordingMark = false;
};

} // namespace media
