// Recording into a wave file, for the sound dialog and, with the user's consent, for the host;
// and the CD drive's door and tracks through MCI.
#include "print/media/CMCIWnd.h"

#include "print/media/MediaCodes.h"
#include "print/media/MediaMixer.h"
#include "print/media/MediaShell.h"
#include "print/media/MediaText.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cstdlib>

namespace media {

namespace {
using namespace std::chrono_literals;
// Margin added to the length of a waiting recording. CMCIWndPlay.cpp has its own constant of the
// same name, so a change here does not reach the wait in stopItem.
constexpr auto kRecordTick = 1000ms;
} // namespace

// All checks that concern the requester happen here, before any device is touched. startRecording
// does not repeat the consent question, so a new caller of it must have settled that first.
bool CMCIWnd::RecordMedia(const std::string &file, std::span<uint8_t> request, uint32_t *itemNumber,
                          MciNotifySink *notify, HostFileCache *cache)
{
    if (request.size() < kRecordRequestSize)
        return ReportMCIError(kMciErrMissingParameter, "record request of " + std::to_string(request.size()) + " bytes");
    // A take needs a file to go to: without one it would land wherever the device's name leads.
    if (file.empty())
        return ReportMCIError(kMciErrMissingParameter, "a recording without a file name");
    // The host may not switch a microphone on by itself: the profile's permission decides,
    // asking the user unless it says otherwise.
    if (cache && !m_shell.mayRecordForHost(file))
        return ReportMCIError(kMciErrDeviceNotReady, "recording for the host refused: " + file);
    // With a cache the local name and the host's name differ; without one both are the same file.
    return startRecording(cache ? cache->cacheFileName(file) : file, file, request, itemNumber, notify, cache);
}

// Reads the request, chooses the source, opens the wave device and starts the take. Its fields are
// the mode at 26, the length at 34, the signed start at 38 and the source word at 42. RecordMedia
// calls it for a first take and rerecord for the further takes of a loop.
bool CMCIWnd::startRecording(const std::string &localFile, const std::string &hostFile, std::span<uint8_t> request,
                             uint32_t *itemNumber, MciNotifySink *notify, HostFileCache *cache)
{
    if (localFile.empty())
        return ReportMCIError(kMciErrMissingParameter, "no local file for the recording of " + hostFile);
    const uint32_t mode = platform::loadLe32(&request[26]);
    const uint32_t length = platform::loadLe32(&request[34]);
    const int32_t start = int32_t(platform::loadLe32(&request[38]));
    m_request.mode = mode;
    m_request.synch = mode & kModeWait;
    m_request.loop = mode & kModeLoop;
    // A waiting call without a length would have no time at which to end, so it is refused before
    // anything is opened.
    if (m_request.synch && length == 0)
        return false;
    const uint32_t sourceWord = platform::loadLe32(&request[42]);
    // 0x20000300 names mixer device 2 and the source bits 0x300. With no source bits the mixer is
    // left as it is; with some, a missing mixer or a failed choice ends the call.
    const uint32_t sources = sourceWord & 0x0FFFFF00u;
    if (sources && !(m_mixer && m_mixer->SetRecordSource(sourceWord >> 28, sources)))
        return false;
    m_request.start = start > 0 ? uint32_t(start) : 0;
    m_request.end = start > 0 ? uint32_t(start) + length : 0;
    if (!SelectDevice(kDeviceWave, {}))
        return false;
    m_request.notify = notify;
    m_request.recording = true;
    m_request.file = localFile;

    ForcedErrorBoxes forced(*this);
    CMCIObj *item = nullptr;
    // A new recording opens an empty wave without a file name, and the name is first used when the
    // take is saved. Otherwise the existing file is opened and the take is inserted into it or
    // written over it.
    const bool fresh = mode & kModeNewRecording;
    const MciCommand open{format("open %stype waveaudio alias %s", fresh ? "new " : "", m_request.alias.c_str()),
                          fresh ? std::string() : m_request.file};
    if (!IssueMCI_Cmd(open, true, &item) || !item) {
        // Reset so that the next open, which may be a play, does not inherit the recording mark
        // from the shared request.
        m_request.recording = false;
        return false;
    }
    // Kept so that rerecord can start the next take of a loop from the same bytes. The copy is
    // made before the item number is written into the request.
    std::copy_n(request.begin(), kRecordRequestSize, item->RecordRequest.begin());
    item->pDwmCache = cache;
    item->ORVEXFile = hostFile;
    // Lengths and positions below are in milliseconds, so this has to succeed before they are
    // used. From here on a failure goes through dropItem, as the caller does not have the number
    // yet.
    if (!send(format("set %s time format milliseconds", item->Alias.c_str())))
        return dropItem(item);
    std::string command = format("record %s notify %s %s", item->Alias.c_str(), item->Synch ? "wait" : "",
                                 mode & kModeOverwrite ? "overwrite" : "insert");
    // The end is summed in 64 bits so that it cannot wrap, and is cut to 32 bits in the command.
    // Start 3000 with length 5000 gives " from 3000 to 8000".
    uint64_t end = length;
    // A negative start appends to the recording: with 12000 ms already there and a length of 5000,
    // the command has no "from" and ends with " to 17000".
    if (start < 0) {
        if (!send(format("seek %s to end", item->Alias.c_str())))
            return dropItem(item);
        if (send(format("status %s position", item->Alias.c_str())))
            end += std::strtoul(m_lastReturn.c_str(), nullptr, 10);
    } else {
        command += format(" from %u", unsigned(start));
        end += uint32_t(start);
    }
    // Without a length there is no "to", and the take runs until it is stopped.
    if (length)
        command += format(" to %u", unsigned(std::min<uint64_t>(end, UINT32_MAX)));
    if (!send(command))
        return dropItem(item);
    // Copied and handed out before the wait, during which the item can be saved and removed; the
    // pointer must not be used after that.
    const uint32_t number = item->DevID;
    showRecordingMark();
    platform::storeLe32(&request[16], number);
    if (itemNumber)
        *itemNumber = number;
    // The wait lasts the recording's length and a tick more: the tick saves what was taken
    // when the recording does not end by itself.
    if (mode & kModeWait)
        waitForItem(number, std::chrono::milliseconds(length) + kRecordTick, true);
    return true;
}

// Saves the take, closes its device, passes the file on to the host if a cache is set, and then
// tells the requester. The item itself stays in the list for the caller to remove or reuse.
bool CMCIWnd::saveRecording(CMCIObj &item, uint32_t code, bool clearOnFailure)
{
    if (item.WinFile.empty())
        return false;
    const bool saved = send(format("save %s wait", item.Alias.c_str()), item.WinFile);
    // Sent even if the save failed, so that the device is not held open.
    const bool closed = send(format("close %s", item.Alias.c_str()));
    if (!saved || !closed) {
        // A timed wait passes true here, because it ends only when this flag falls; onNotify
        // passes false and removes or restarts the item itself.
        if (clearOnFailure)
            item.Recording = false;
        showRecordingMark();
        return false;
    }
    // Cleared before the mark is refreshed, since the mark is worked out from these flags.
    item.Recording = false;
    showRecordingMark();
    bool ok = true;
    // The transfer needs the finished file, so it follows save and close. If it fails, the
    // requester gets no notification.
    if (item.pDwmCache && !item.ORVEXFile.empty())
        ok = item.pDwmCache->transferToHost(item.WinFile, item.ORVEXFile);
    if (ok && item.WndMM)
        item.WndMM->mciNotify(code, item.MCI_DevID);
    return ok;
}

// Starts the next take as a new item and moves it into the old one, which keeps its number. The
// new alias and device id come along, so the next notification finds this item.
bool CMCIWnd::rerecord(CMCIObj &item)
{
    // A local copy, because startRecording writes the new item's number into the request it is
    // given.
    std::array<uint8_t, kRecordRequestSize> request = item.RecordRequest;
    uint32_t newNumber = 0;
    // The consent given for the first take covers the takes of its loop, which go to its file.
    if (!startRecording(item.WinFile, item.ORVEXFile, request, &newNumber, item.WndMM, item.pDwmCache))
        return false;
    CMCIObj *fresh = byNumber(newNumber);
    if (!fresh)
        return false;
    // Must be taken before removeItem, after which the new entry is gone.
    CMCIObj copy = *fresh;
    copy.DevID = item.DevID;
    copy.pDwmCache = item.pDwmCache;
    copy.ORVEXFile = item.ORVEXFile;
    removeItem(fresh);
    item = copy;
    return true;
}

// Works out the mark from the items and calls the shell only when it changes. Code that changes a
// Recording flag has to call this afterwards, or the display falls behind.
void CMCIWnd::showRecordingMark()
{
    const bool on = std::ranges::any_of(m_items, [](const auto &i) { return i->Recording; });
    if (on != m_recordingMark)
        m_shell.recordingIndicator(m_recordingMark = on);
}

// Opens the drive under a temporary alias without creating an item, moves the door and closes the
// alias again. The result is that of the door command; the close is sent either way, so the alias
// does not stay open.
bool CMCIWnd::SetCDDoor(char driveLetter, bool open, uint32_t deviceCode)
{
    if (!SelectDevice(deviceCode, {}))
        return false;
    const std::string typeClause = m_request.devName.empty() ? "" : "type " + m_request.devName;
    if (!send(format("open %s alias %s", typeClause.c_str(), m_request.alias.c_str()), std::string{driveLetter, ':'}))
        return false;
    const bool ok = send(format("set %s door %s", m_request.alias.c_str(), open ? "open" : "closed"));
    send(format("close %s", m_request.alias.c_str()));
    return ok;
}

// The drive letter stands in for the file name, and the range is in tracks. It is sent without
// checkPlayRange: first 3 and last 0 give " from 3", which plays on to the end of the disc.
bool CMCIWnd::PlayCDTrack(uint32_t *itemNumber, char driveLetter, MciNotifySink *notify, uint32_t firstTrack,
                          uint32_t lastTrack)
{
    m_request.start = firstTrack;
    m_request.end = lastTrack;
    CMCIObj *item = nullptr;
    if (!Open(std::string(1, driveLetter), 0, kDeviceCdAudio, notify, 0, &item, "shareable"))
        return false;
    m_request.playCmd = format("play %s %s notify", item->Alias.c_str(), item->Synch ? "wait" : "");
    item->PlayCmd = m_request.playCmd;
    std::string command = item->PlayCmd + format(" from %u", firstTrack);
    if (lastTrack)
        command += format(" to %u", lastTrack);
    // Closes the device as well as removing the item, because the caller has not been given a
    // number with which to close it.
    if (!send(command))
        return dropItem(item);
    if (itemNumber)
        *itemNumber = item->DevID;
    return true;
}

} // namespace media
