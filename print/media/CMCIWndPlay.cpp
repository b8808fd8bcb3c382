// Playing, pausing, resuming, stopping and the notifications of the media window's items.
#include "print/media/CMCIWnd.h"

#include "print/media/MciTime.h"
#include "print/media/MediaCodes.h"
#include "print/media/MediaShell.h"
#include "print/media/MediaText.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace media {

namespace {

using namespace std::chrono_literals;
// A stop waits this long for the item's own notification before it gives up on it.
constexpr auto kStopWait = 5000ms;
// One tick of the wait for a recording to end.
constexpr auto kRecordTick = 1000ms;
// The end of cwPlay's range field: the packet must reach it.
constexpr size_t kPlayPacketSize = 46;

// Builds the MCI range words for PlayRange. A start of 0 becomes 1 and an end of 0 leaves the end
// open: (0, 0) gives "from 1", (2000, 5000) gives "from 2000 to 5000".
std::string rangeText(uint32_t start, uint32_t end)
{
    std::string r = format("from %u", start ? start : 1u);
    if (end)
        r += format(" to %u", end);
    return r;
}

// ".MP3" anywhere in the name, in any case.
bool IsMP3File(const std::string &name)
{
    std::string upper = name;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for accented letters.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper.find(".MP3") != std::string::npos;
}

} // namespace

// The shell is asked for MP3 names alone; other names pass without a call.
bool CMCIWnd::IsMP3Allowed(const std::string &name) { return !IsMP3File(name) || m_shell.mayPlayMp3(name); }

// playFile receives the range as text, so the numbers are put into m_request first. play() does
// the same before it reopens a file.
bool CMCIWnd::PlayRange(const std::string &file, PlayRequest request, uint32_t *itemNumber,
                        MciNotifySink *notify, uint32_t videoWindow, uint32_t start, uint32_t end)
{
    m_request.start = start;
    m_request.end = end;
    return playFile(file, request, itemNumber, rangeText(start, end), notify, videoWindow);
}

// m_callerTells holds just for the length of this call and must be cleared on success and failure
// alike, or later plays would keep their errors quiet. The range 0, 0 plays from the beginning
// with an open end.
bool CMCIWnd::PlayInWindow(const std::string &file, uint32_t mode, uint32_t *itemNumber, uint32_t videoWindow)
{
    m_callerTells = true;
    const bool played = PlayRange(file, {mode, kDeviceByFile}, itemNumber, nullptr, videoWindow, 0, 0);
    m_callerTells = false;
    return played;
}

bool CMCIWnd::GetVideoSize(uint32_t itemNumber, uint32_t &width, uint32_t &height)
{
    // The answer is four numbers, x, y, width and height: "0 0 320 240" yields 320 by 240. Fewer
    // numbers or a zero size count as no picture, and width and height then keep the caller's
    // values.
    const CMCIObj *item = byNumber(itemNumber);
    if (!item || !send(format("where %s source", item->Alias.c_str())))
        return false;
    unsigned x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(m_lastReturn.c_str(), "%u %u %u %u", &x, &y, &w, &h) != 4 || w == 0 || h == 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool CMCIWnd::PlayMedia(const std::string &file, std::span<uint8_t> packet, MciNotifySink *notify,
                        uint32_t videoWindow)
{
    // The last field read is the four bytes at 42, which end at 46; this check must stay ahead of
    // the loads below.
    if (packet.size() < kPlayPacketSize)
        return ReportMCIError(kMciErrMissingParameter, "play packet of " + std::to_string(packet.size()) + " bytes");
    const PlayRequest request{platform::loadLe32(&packet[26]),
                              deviceCodeForLine(platform::loadLe32(&packet[42]))};
    // Stays 0 when the play fails, so the store at 16 then tells the host that there is no item.
    uint32_t number = 0;
    const bool ok = PlayRange(file, request, &number, notify, videoWindow, platform::loadLe32(&packet[34]),
                              platform::loadLe32(&packet[38]));
    platform::storeLe32(&packet[16], number);
    return ok;
}

// Opens the file, checks the range against the opened device's length, ties a film to its window
// and starts the play. PlayRange comes here for a new item, and play() for a paused one whose
// device is closed.
bool CMCIWnd::playFile(const std::string &file, PlayRequest request, uint32_t *itemNumber,
                       const std::string &range, MciNotifySink *notify, uint32_t videoWindow)
{
    // Tested before Open, so that a refusal leaves no device or item behind.
    if (!IsMP3Allowed(file))
        return ReportMCIError(kMciErrDeviceNotReady, "MP3 files are not played with this host: " + file);
    CMCIObj *item = nullptr;
    if (!Open(file, request.mode, request.deviceCode, notify, videoWindow, &item))
        return false;
    uint32_t start = 0, end = 0;
    const std::string checked = checkPlayRange(*item, range, true, start, end);
    ForcedErrorBoxes forced(*this);
    bool ok = true;
    // The window has to be set before the play command, so that the picture appears there from its
    // first frame.
    if (videoWindow) {
        send(format("window %s handle %u", item->Alias.c_str(), videoWindow));
        ok = send(format("put %s destination", item->Alias.c_str()));
    }
    // PlayCmd is kept without a range: play() appends a new one to it for the next round of a
    // loop.
    m_request.playCmd = format("play %s %s notify", item->Alias.c_str(), item->Synch ? "wait" : "");
    item->PlayCmd = m_request.playCmd;
    if (!send(item->PlayCmd + " " + checked)) {
        removeItem(item);
        return false;
    }
    if (ok && itemNumber)
        *itemNumber = item->DevID;
    return ok;
}

// Returns the range words to play, with start and end set to match them. A range beyond the media
// is cut to its length: with length 60000, "from 5000 to 90000" becomes "from 5000 to 60000". With
// ask set, and unless the user has turned the question off, the user chooses between the two;
// otherwise the cut range is taken silently.
std::string CMCIWnd::checkPlayRange(CMCIObj &item, const std::string &range, bool ask, uint32_t &start,
                                    uint32_t &end)
{
    start = end = 0;
    if (range.empty())
        return {};
    const MciRange given = parseRange(range);
    start = given.start;
    end = given.end;
    // If the device cannot tell its length, or tells 0, there is nothing to compare with and the
    // range goes through as given.
    if (!send(format("status %s length", item.Alias.c_str())))
        return range;
    const std::string lengthText = m_lastReturn;
    const uint32_t length = parseMciTime(lengthText, true).value;
    if (length == 0 || !((start > 1 && start > length) || (end > 1 && end > length)))
        return range;
    start = std::min(start, length);
    end = std::min(end, length);
    std::string corrected = format("from %u", start ? start : 1u);
    // Tests the end as given, so that a range without "to" stays open after the correction.
    if (given.end)
        corrected += format(" to %u", end);
    if (ask && m_shell.askBadInterval()) {
        bool dontAskAgain = false;
        const bool yes = m_shell.confirmCorrectedRange(
            format("The range '%s' lies outside the media (length %s).\nPlay '%s' instead?", range.c_str(),
                   lengthText.c_str(), corrected.c_str()),
            dontAskAgain);
        if (dontAskAgain)
            m_shell.setAskBadInterval(false);
        // The user insists on the original range, so start and end go back to the uncut numbers to
        // agree with the returned text.
        if (!yes) {
            start = given.start;
            end = given.end;
            return range;
        }
    }
    return corrected;
}

// Plays an existing item again, from its stored position if it is paused and otherwise from its
// start. Without reopen the device must still be open, as in a loop; with reopen a new device is
// opened and its state moved into this item.
bool CMCIWnd::play(CMCIObj &item, bool reopen)
{
    // Position is the text the device answered at the pause and is handed back unchanged, whereas
    // Start is a number.
    std::string range = item.Paused && !item.Position.empty() ? "from " + item.Position
                                                              : format("from %u", item.Start);
    if (item.End)
        range += format(" to %u", item.End);
    uint32_t start = 0, end = 0;
    const std::string checked = checkPlayRange(item, range, false, start, end);
    if (!reopen)
        return send(item.PlayCmd + " " + checked);
    // The paused item's device is closed: open the file again and let this item take over the
    // new one's device, keeping its own number.
    const uint32_t keepNumber = item.DevID;
    uint32_t newNumber = 0;
    m_request.start = item.Start;
    m_request.end = item.End;
    // playFile checks the range once more, now against the newly opened device.
    if (!playFile(item.WinFile, {item.Mode, item.DevNr}, &newNumber, checked, item.WndMM, item.AVIWnd))
        return false;
    CMCIObj *fresh = byNumber(newNumber);
    if (!fresh)
        return false;
    // Copied before removeItem, as the new entry must not be read after it is removed. The
    // caller's number is put back into the copy, so the host can go on using the number it knows,
    // while alias and device id are the new ones.
    CMCIObj copy = *fresh;
    removeItem(fresh);
    copy.DevID = keepNumber;
    item = copy;
    return true;
}

bool CMCIWnd::replay(CMCIObj &item, bool reopen) { return item.Recording ? rerecord(item) : play(item, reopen); }

// Reads the position, marks the item paused and then stops the device. While Locked is set,
// onNotify ignores the item, so a notification that arrives during these commands cannot close or
// remove it.
bool CMCIWnd::PauseMedia(uint32_t itemNumber)
{
    CMCIObj *item = byNumber(itemNumber);
    if (!item || item->Locked)
        return false;
    // A second pause keeps the position of the first.
    if (item->Paused)
        return true;
    item->Locked = true;
    if (!send(format("status %s position", item->Alias.c_str()))) {
        item->Locked = false;
        return false;
    }
    // Must be read before the stop. Resume builds its "from" out of it, and GetTrackInfo answers
    // with it during the pause.
    item->Position = m_lastReturn;
    // Set before the lock is lifted: the stop's notification then takes the paused branch of
    // onNotify, which keeps the item, instead of the one that removes it.
    item->Paused = true;
    item->PauseAsStop = false;
    const bool ok = send(format("stop %s", item->Alias.c_str()));
    if (!ok)
        item->Paused = false;
    item->Locked = false;
    return ok;
}

// Resuming an item that is not paused succeeds and does nothing. Otherwise the item is normally
// played anew from its stored position on a fresh device, under its old number.
bool CMCIWnd::ResumeMedia(uint32_t itemNumber)
{
    CMCIObj *item = byNumber(itemNumber);
    if (!item)
        return false;
    if (!item->Paused)
        return true;
    if (!item->PauseAsStop) {
        // The pause stopped the device, which "resume" cannot start again: the stop's own
        // notification, which closes it, is served here if it has not come yet. It then finds
        // no item, as the item goes on under the device opened anew.
        onNotify(kNotifyAborted, item->MCI_DevID, 0);
        // Looked up again because onNotify calls the requester, which may have closed or resumed
        // the item meanwhile.
        item = byNumber(itemNumber);
        if (!item || !item->Paused)
            return item != nullptr;
    }
    const bool ok = item->PauseAsStop ? replay(*item, true) : send(format("resume %s", item->Alias.c_str()));
    if (ok)
        item->Paused = false;
    return ok;
}

bool CMCIWnd::CloseMedia(uint32_t itemNumber)
{
    CMCIObj *item = byNumber(itemNumber);
    return item && stopItem(*item);
}

// Ends an item for good. The two flags are cleared before the stop so that the resulting
// notification neither keeps the item as paused nor starts another round.
bool CMCIWnd::stopItem(CMCIObj &item)
{
    // Read before Paused is cleared, as the test further down depends on the old value.
    const bool wasPausedAndClosed = item.Paused && item.PauseAsStop;
    item.Paused = false;
    item.Loop = false;
    if (wasPausedAndClosed) {
        // Its device is gone already: nothing will notify, so the item ends here.
        removeItem(&item);
        return true;
    }
    if (!send(format("stop %s", item.Alias.c_str())))
        return true;
    // A recording with a file is not closed here, since closing would lose the unsaved take. The
    // wait lets the notification save it, or saves it itself after one tick.
    if (item.Recording && !item.WinFile.empty())
        waitForItem(item.DevID, kRecordTick, true);
    else
        send(format("close %s", item.Alias.c_str()));
    return true;
}

// Makes room for a new item on the given device type. An item of the same type that is neither
// paused nor recording blocks the open, unless the mode says to replace it; kModeStopAll stops the
// items of other types as well. Paused items and recordings are left alone.
bool CMCIWnd::stopByDevice(uint32_t mode, const std::string &deviceType)
{
    if (deviceType.empty())
        return true;
    // Numbers are collected first, because closing changes m_items during the loop. It also means
    // that a refusal leaves every item running.
    std::vector<uint32_t> toStop;
    for (const auto &i : m_items) {
        if (i->Paused || i->Recording)
            continue;
        const bool same = sameIgnoringCase(i->DevName, deviceType);
        if (same && !(mode & (kModeReplace | kModeStopAll)))
            return false;
        if (same || (mode & kModeStopAll))
            toStop.push_back(i->DevID);
    }
    for (uint32_t n : toStop) {
        if (!CloseMedia(n))
            continue;
        waitForItem(n, kStopWait, false);
    }
    return true;
}

void CMCIWnd::CloseAll()
{
    // Numbers again, not pointers: ending one item can run callbacks that remove others, so each
    // is looked up when its turn comes.
    std::vector<uint32_t> numbers;
    for (const auto &i : m_items)
        numbers.push_back(i->DevID);
    for (uint32_t n : numbers) {
        if (CMCIObj *item = byNumber(n)) {
            stopItem(*item);
            waitForItem(n, kStopWait, false);
        }
    }
}

// Waits until the item is gone or, with waitRecording, until it no longer records. m_awaited is
// shared: onNotify zeroes it once a recording has been handled, and a nested wait overwrites it,
// which ends the outer wait too.
void CMCIWnd::waitForItem(uint32_t itemNumber, std::chrono::milliseconds timeout, bool waitRecording)
{
    if (!byNumber(itemNumber))
        return;
    m_awaited = itemNumber;
    const auto done = [&] {
        CMCIObj *item = byNumber(itemNumber);
        return m_awaited != itemNumber || !item || (waitRecording && !item->Recording);
    };
    // Each timeout forces progress. For a recording awaited until its removal, the first timeout
    // saves it and clears the flag, and the next one removes the item, so the loop comes to an
    // end.
    while (!m_shell.waitUntil(done, timeout))
        onWaitTimeout();
    // Cleared only if it is still this wait's number, so that another wait's entry is not wiped
    // out.
    if (m_awaited == itemNumber)
        m_awaited = 0;
}

void CMCIWnd::onWaitTimeout()
{
    CMCIObj *item = byNumber(m_awaited);
    if (!item) {
        m_awaited = 0;
        return;
    }
    if (item->Recording && !item->WinFile.empty()) {
        // A save that keeps failing clears the recording flag, so the wait is bounded.
        saveRecording(*item, kNotifyAborted, true);
        return;
    }
    removeItem(item);
}

// ---- notifications ----

void CMCIWnd::mciNotify(uint32_t flag, uint32_t mciDeviceId) { onNotify(flag, mciDeviceId, 0); }

// Handles the end of a play or a recording. A paused item has its device closed but stays in the
// list; a recording is saved; a looping item starts again if it ended by itself; the rest are
// reported, closed and removed. A device id takes precedence over the item number.
void CMCIWnd::onNotify(uint32_t flag, uint32_t mciDeviceId, uint32_t itemNumber)
{
    if (m_closing)
        return;
    CMCIObj *item = mciDeviceId ? byDevice(mciDeviceId) : byNumber(itemNumber);
    m_shell.trace(format("MCIFile=%s, OnMCINotify(%s, dwMCI_DevID=%d)", item ? item->WinFile.c_str() : "",
                         std::string(notifyFlagName(flag)).c_str(), int(mciDeviceId)));
    if (flag != kNotifySuccessful && m_shell.mediaDebug())
        m_shell.showError(std::string(notifyFlagName(flag)));
    if (!item || item->Locked)
        return;
    // Keeps further notifications away from the item while commands and callbacks run below.
    item->Locked = true;
    if (item->Paused) {
        if (!item->PauseAsStop) {
            // From here on the flag means that the device is closed, so resuming has to reopen the
            // file and stopping has only to remove the item.
            item->PauseAsStop = true;
            send(format("close %s", item->Alias.c_str()));
        }
        if (item->WndMM)
            item->WndMM->mciNotify(flag, mciDeviceId);
        item->Locked = false;
        return;
    }
    // Number and recording state are copied now, because saving clears the flag and the item may
    // vanish in a callback. That is why the item is looked up again after each step.
    const uint32_t number = item->DevID;
    const bool recording = item->Recording;
    bool stays = false;
    if (recording && !item->WinFile.empty()) {
        saveRecording(*item, flag, false);
        if (m_awaited == number)
            m_awaited = 0;
    }
    item = byNumber(number);
    // Only a natural end repeats; an aborted play or take does not. If the restart fails, stays is
    // false and the item ends below.
    if (item && item->Loop && flag == kNotifySuccessful)
        stays = recording ? rerecord(*item) : play(*item, false);
    item = byNumber(number);
    // A recording's requester is told by saveRecording, which also closes the device, so both
    // steps are left out for it here.
    if (item && !recording && item->WndMM)
        item->WndMM->mciNotify(flag, mciDeviceId);
    item = byNumber(number);
    if (!item)
        return;
    if (stays) {
        item->Locked = false;
        return;
    }
    if (!recording)
        send(format("close %s", item->Alias.c_str()));
    removeItem(item);
}

// ---- status ----

bool CMCIWnd::GetTrackInfo(uint32_t itemNumber, uint8_t wanted, std::vector<uint32_t> &values)
{
    std::fill(values.begin(), values.end(), 0);
    size_t next = 0;
    const auto put = [&](uint8_t flag, size_t minCapacity, uint32_t v) {
        if ((wanted & flag) && values.size() >= minCapacity && next < values.size())
            values[next++] = v;
    };
    CMCIObj *item = byNumber(itemNumber);
    // An unknown number is still a valid answer when the state was asked for; without that the
    // call fails.
    if (!item) {
        put(kTrackState, 0, kStateNoItem);
        return wanted & kTrackState;
    }
    const auto packed = [&](const std::string &text) {
        const MciTime t = parseMciTime(text, false);
        if (t.clamped)
            m_shell.trace("media item " + std::to_string(itemNumber) + ": time '" + text +
                          "' exceeds 255 minutes; answered as 255");
        return t.value;
    };
    if (wanted & kTrackLength) {
        std::string length;
        // The current track is a plain number, not a time.
        const auto track = [this] { return unsigned(std::strtoul(m_lastReturn.c_str(), nullptr, 10)); };
        // The length of the current track is tried first, then that of the whole medium. track()
        // reads m_lastReturn, so its value goes into the second command before that command's
        // answer replaces it.
        if (send(format("status %s current track", item->Alias.c_str())) && (track() & 0xFF) != 0 &&
            send(format("status %s length track %u", item->Alias.c_str(), track())))
            length = m_lastReturn;
        else if (send(format("status %s length", item->Alias.c_str())))
            length = m_lastReturn;
        put(kTrackLength, 1, packed(length));
    }
    if (wanted & kTrackPosition) {
        // A paused device is stopped or closed and cannot give the position, so the stored one is
        // used.
        std::string position = item->Paused ? item->Position : "";
        if (!item->Paused && send(format("status %s position", item->Alias.c_str())))
            position = m_lastReturn;
        put(kTrackPosition, 2, packed(position));
    }
    // Paused is tested first and so hides a recording.
    put(kTrackState, 3, item->Paused ? kStatePaused : item->Recording ? kStateRecording : kStatePlaying);
    return true;
}

void CMCIWnd::ListItems(std::string &text)
{
    // Appends to the text without clearing it. The status line is left out for an item whose
    // device does not answer, such as a paused one already closed.
    for (const auto &i : m_items) {
        text += format("\n----------------\n-Fname='%s'\nID=%u(MCI=%u)\nDev='%s'(%u)\nAlias=%s\nPlay='%s'\nFlags=%s %s %s",
                       i->WinFile.c_str(), i->DevID, i->MCI_DevID, i->DevName.c_str(), i->DevNr,
                       i->Alias.c_str(), i->PlayCmd.c_str(), i->Loop ? "LOOP" : "",
                       i->Synch ? "SYNCH" : "ASYNCH", i->Recording ? "RECORDING" : "");
        if (send(format("status %s mode", i->Alias.c_str())))
            text += "\nstatus=" + m_lastReturn;
    }
}

} // namespace media
