/*
 * Carries out mixer requests, given as device, line and control codes, on a MixerBackend. Reads
 * and writes of a control first look up the line, then check that it has the control, then call
 * the backend. The scans find out what exists by trying such reads, and the packet functions wrap
 * the same reads and writes for the master line. Failures pass through one reporter, which keeps
 * the last error text and shares the flag that silences boxes with the scans.
 */
#include "print/media/MediaMixer.h"

#include "print/media/MediaShell.h"
#include "print/media/MediaText.h"

#include "platform/bytes.h"

#include <algorithm>
#include <array>

namespace media {

namespace {

constexpr std::array<LineName, 11> kLines = {{{0x100, "MASTER"},
                                              {0x200, "WAVE"},
                                              {0x400, "MIDI"},
                                              {0x800, "MICROPHONE"},
                                              {0x1000, "LINEIN"},
                                              {0x2000, "ANALOG"},
                                              {0x4000, "TELEPHONE"},
                                              {0x8000, "PCSPEAKER"},
                                              {0x10000, "CDAUDIO"},
                                              {0x20000, "DAT"},
                                              {0x40000, "DVD"}}};

constexpr uint32_t kMasterLine = 0x100;
constexpr size_t kVolumePacketSize = 22;

bool isLineCode(uint32_t code)
{
    return std::any_of(kLines.begin(), kLines.end(), [&](const LineName &l) { return l.code == code; });
}

// Codes 1 to 21 index the table directly; 0 and the gap up to 1023 give "Unknown".
std::string_view errorName(uint32_t code)
{
    static constexpr std::array<std::string_view, 22> kSystem = {
        "", "MMSYSERR_ERROR", "MMSYSERR_BADDEVICEID", "MMSYSERR_NOTENABLED", "MMSYSERR_ALLOCATED",
        "MMSYSERR_INVALHANDLE", "MMSYSERR_NODRIVER", "MMSYSERR_NOMEM", "MMSYSERR_NOTSUPPORTED",
        "MMSYSERR_BADERRNUM", "MMSYSERR_INVALFLAG", "MMSYSERR_INVALPARAM", "MMSYSERR_HANDLEBUSY",
        "MMSYSERR_INVALIDALIAS", "MMSYSERR_BADDB", "MMSYSERR_KEYNOTFOUND", "MMSYSERR_READERROR",
        "MMSYSERR_WRITEERROR", "MMSYSERR_DELETEERROR", "MMSYSERR_VALNOTFOUND", "MMSYSERR_NODRIVERCB",
        "MMSYSERR_MOREDATA"};
    if (code >= 1 && code < kSystem.size())
        return kSystem[code];
    switch (code) {
    case 1024: return "MIXERR_INVALLINE";
    case 1025: return "MIXERR_INVALCONTROL";
    case 1026: return "MIXERR_INVALVALUE";
    default: return "Unknown";
    }
}

// Switches error boxes off while a scan probes, and back as they were.
class QuietScan {
public:
    explicit QuietScan(bool &flag) : m_flag(flag), m_was(flag) { m_flag = false; }
    ~QuietScan() { m_flag = m_was; }
    QuietScan(const QuietScan &) = delete;
    QuietScan &operator=(const QuietScan &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

std::span<const LineName> lineNames() { return kLines; }

// Keeps the louder side at the full level and scales the other. At level 1000, position 3 gives a
// = 300 and {1000, 600}, while position 8 gives a = 800 and {400, 1000}. The position must not
// exceed 10, or level - a wraps around.
Channels balanceToChannels(uint32_t position, uint32_t level)
{
    const uint32_t a = position * level / 10;
    if (a > level / 2)
        return {2 * (level - a), level};
    return {level, 2 * a};
}

// Reverses balanceToChannels by working out a from the quieter side: {400, 1000} at level 1000
// gives 1000 - 200 = 800 and so position 8. A level of 0 has no balance to read and would divide
// by zero, so it answers the centre.
uint32_t channelsToBalance(uint32_t left, uint32_t right, uint32_t level)
{
    if (level == 0)
        return 5;
    uint32_t at;
    if (left == right)
        at = level / 2;
    else if (right < left)
        at = right / 2;
    else
        at = level - left / 2;
    return std::min<uint32_t>(at * 10 / level, 10);
}

MediaMixer::MediaMixer(MixerBackend &backend, MediaShell &shell) : m_backend(backend), m_shell(shell) {}

// Returns false for every code but 0, so callers can report and fail in one return statement. The
// text is stored and traced even during a quiet scan; only the box depends on m_errorBoxes and the
// debug setting. Code 0 leaves the previous error text in place.
bool MediaMixer::ReportMixerError(uint32_t code, const std::string &call)
{
    if (code == 0)
        return true;
    // The name is a string_view, which promises no closing null, so it is copied into a string for
    // %s.
    m_lastErrorText = format("Mixer Error: %u '%s'", code, std::string(errorName(code)).c_str());
    m_shell.trace(m_lastErrorText + "\n" + call);
    if (m_errorBoxes && m_shell.mediaDebug())
        m_shell.showError(m_lastErrorText + "\n" + call);
    return false;
}

// Hands out a copy of the line, since the backend's list ends with this call. A device that gives
// no list and a list without the line are reported alike.
std::optional<MixerLine> MediaMixer::findLine(uint32_t device, uint32_t lineCode)
{
    if (device >= m_backend.deviceCount()) {
        ReportMixerError(kMmsysErrBadDeviceId, "MixerOpen");
        return std::nullopt;
    }
    const auto lines = m_backend.lines(device);
    if (lines)
        for (const MixerLine &l : *lines)
            if (l.lineCode == lineCode)
                return l;
    ReportMixerError(kMixErrInvalLine, "mixerGetLineInfo");
    return std::nullopt;
}

// Fills one line set per device up to the capacity, where 0 means all devices, but returns the
// full device count. With 5 devices and a capacity of 2, the caller gets two sets and the answer
// 5.
uint32_t MediaMixer::GetMixerDevices(std::vector<uint32_t> &lineSets, uint32_t capacity)
{
    const uint32_t devices = m_backend.deviceCount();
    if (capacity == 0)
        capacity = devices;
    lineSets.assign(std::min(capacity, devices), 0);
    for (uint32_t d = 0; d < lineSets.size(); ++d)
        GetMixerLines(d, lineSets[d]);
    return devices & 0xFFFF;
}

bool MediaMixer::GetMixerLines(uint32_t device, uint32_t &lineSet)
{
    lineSet = 0;
    if (device >= m_backend.deviceCount())
        return false;
    // A line counts when it exists on the device with at least one control.
    for (const LineName &l : kLines) {
        uint32_t controls = 0;
        if (GetLineControls(device, l.code, controls) && controls)
            lineSet |= l.code;
    }
    return true;
}

// Tries to read each control and collects the codes that succeed, so true only means that the line
// code is known; the set may still be empty. Failed tries show no box but do replace the last
// error text.
bool MediaMixer::GetLineControls(uint32_t device, uint32_t lineCode, uint32_t &controlSet)
{
    controlSet = 0;
    if (!isLineCode(lineCode))
        return false;
    QuietScan quiet(m_errorBoxes);
    for (uint32_t code : {kControlVolume, kControlBalance, kControlBass, kControlTreble, kControlMute,
                          kControlStereoEnhance}) {
        // Two slots are enough, because count tells the real number of channels: a mono line
        // answers the balance read with a count of 1 and is listed with volume only.
        ControlRequest r{device, lineCode, code, 0, std::vector<uint32_t>(2)};
        if (GetMixerControl(r) && (code != kControlBalance || r.count >= 2))
            controlSet |= code;
    }
    return true;
}

// Volume and balance read the same per-channel values. count receives the control's full number of
// values even when fewer fit: six channels read into two slots give a count of 6 and the first two
// levels.
bool MediaMixer::GetMixerControl(ControlRequest &request)
{
    const auto line = findLine(request.device, request.lineCode);
    if (!line)
        return false;
    if (request.values.empty())
        return ReportMixerError(kMmsysErrInvalParam, "mixerGetControlDetails");
    std::vector<uint32_t> values;
    if ((request.controlCode == kControlVolume || request.controlCode == kControlBalance) && line->hasVolume) {
        auto v = m_backend.volume(request.device, request.lineCode);
        if (!v)
            return ReportMixerError(kMmsysErrNotSupported, "mixerGetControlDetails");
        values = *v;
    } else if (request.controlCode == kControlMute && line->hasMute) {
        auto m = m_backend.mute(request.device, request.lineCode);
        if (!m)
            return ReportMixerError(kMmsysErrNotSupported, "mixerGetControlDetails");
        values = {uint32_t(*m)};
    } else {
        return ReportMixerError(kMixErrInvalControl, "mixerGetLineControls");
    }
    request.count = uint32_t(values.size());
    std::copy_n(values.begin(), std::min(values.size(), request.values.size()), request.values.begin());
    return true;
}

// Writes the given values over the current ones, so channels beyond the request keep their level:
// two values on a six-channel line change the first two and write the other four back as read.
bool MediaMixer::SetMixerControl(ControlRequest &request)
{
    const auto line = findLine(request.device, request.lineCode);
    if (!line)
        return false;
    if (request.values.empty())
        return ReportMixerError(kMmsysErrInvalParam, "mixerSetControlDetails");
    if ((request.controlCode == kControlVolume || request.controlCode == kControlBalance) && line->hasVolume) {
        auto v = m_backend.volume(request.device, request.lineCode);
        if (!v)
            return ReportMixerError(kMmsysErrNotSupported, "mixerSetControlDetails");
        const size_t n = std::min(v->size(), request.values.size());
        for (size_t i = 0; i < n; ++i)
            (*v)[i] = std::min<uint32_t>(request.values[i], 0xFFFF);
        // The reporter returns false for this code, so a refused write is both reported and
        // returned as a failure.
        return m_backend.setVolume(request.device, request.lineCode, *v) ||
               ReportMixerError(kMmsysErrNotSupported, "mixerSetControlDetails");
    }
    if (request.controlCode == kControlMute && line->hasMute)
        return m_backend.setMute(request.device, request.lineCode, request.values[0] != 0) ||
               ReportMixerError(kMmsysErrNotSupported, "mixerSetControlDetails");
    return ReportMixerError(kMixErrInvalControl, "mixerGetLineControls");
}

bool MediaMixer::GetLineVolume(std::span<uint8_t> packet)
{
    if (packet.size() < kVolumePacketSize)
        return ReportMixerError(kMmsysErrInvalParam, "GetLineVolume");
    // Both levels are cleared before the read, so a failed read leaves zeros and a mono line
    // leaves the right level at 0.
    platform::storeLe16(&packet[18], 0);
    platform::storeLe16(&packet[20], 0);
    ControlRequest r{platform::loadLe16(&packet[16]), kMasterLine, kControlVolume, 0, std::vector<uint32_t>(2)};
    if (!GetMixerControl(r))
        return false;
    platform::storeLe16(&packet[18], uint16_t(r.values[0]));
    if (r.count >= 2)
        platform::storeLe16(&packet[20], uint16_t(r.values[1]));
    return true;
}

// Always passes two levels; on a mono master line SetMixerControl uses just the left one.
bool MediaMixer::SetLineVolume(std::span<uint8_t> packet)
{
    if (packet.size() < kVolumePacketSize)
        return ReportMixerError(kMmsysErrInvalParam, "SetLineVolume");
    ControlRequest r{platform::loadLe16(&packet[16]), kMasterLine, kControlVolume, 0,
                     {platform::loadLe16(&packet[18]), platform::loadLe16(&packet[20])}};
    return SetMixerControl(r);
}

// Returns whether the choice is consistent, but fills it in even when it is not. Earlier failures
// leave it empty, with nothing available.
bool MediaMixer::GetRecordSource(uint32_t device, RecordChoice &choice)
{
    QuietScan quiet(m_errorBoxes);
    choice = {};
    if (device >= m_backend.deviceCount())
        return ReportMixerError(kMmsysErrBadDeviceId, "MixerOpen");
    const auto c = m_backend.recordChoice(device);
    if (!c)
        return ReportMixerError(kMixErrInvalControl, "mixerGetLineControls");
    choice = *c;
    // x & (x - 1) clears the lowest set bit, so it is 0 for at most one source: 0x800 gives 0,
    // while 0xA00 leaves 0x800.
    const bool oneAtMost = !choice.single || (choice.selected & (choice.selected - 1)) == 0;
    return (choice.selected & ~choice.available) == 0 && oneAtMost;
}

bool MediaMixer::SetRecordSource(uint32_t device, uint32_t selected)
{
    RecordChoice choice;
    // The result is ignored on purpose: an inconsistent current selection may still be replaced,
    // and a failed query shows up as nothing available.
    GetRecordSource(device, choice);
    if (!choice.available)
        return false;
    if ((selected & ~choice.available) != 0 || (choice.single && (selected & (selected - 1)) != 0))
        return false;
    // Nothing named: the sound system keeps the source it has.
    if (selected == 0 || selected == choice.selected)
        return true;
    return m_backend.selectRecordSource(device, selected) ||
           ReportMixerError(kMmsysErrNotSupported, "mixerSetControlDetails");
}

} // namespace media
