#include "remotegui/DeviceCommands.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "remotegui/CDwm.h"
#include "remotegui/CommandFields.h"
#include "remotegui/CommandTable.h"
#include "remotegui/DwmStrings.h"
#include "terminal/ExtFunctionTable.h"

namespace remotegui {

namespace {

constexpr int kAsSent = 0, kKeepOem = 1, kToAnsi = 2;

// The system sounds the host plays by index.
constexpr std::array<std::string_view, 19> kSystemSounds{
    ".Default",    "CCSelect",       "Close",          "MailBeep",          "Maximize",
    "MenuCommand", "MenuPopup",      "Minimize",       "Open",              "RestoreDown",
    "RestoreUp",   "ShowBand",       "SystemAsterisk", "AppGPFault",        "SystemExclamation",
    "SystemExit",  "SystemHand",     "SystemQuestion", "SystemStart",
};

// cwPlay plays a file as it stands on the PC when this play flag is set.
constexpr uint32_t kPlayLocalFile = 0x8000;
// cwPlay's field at 42 once the name is a drive: play the CD.
constexpr uint32_t kPlayCdDrive = 0x10000;

MediaCommands &Media(CDwm &dwm) { return dwm.media(); }
WorkStation &Station(CDwm &dwm) { return dwm.host().Station(); }

// The media commands need the executor's media window; where the media engine is not built
// there is none, and the host is told -2 with the reason reported.
bool NoMediaWindow(CDwm &dwm)
{
    if (Media(dwm).HasMediaWindow())
        return false;
    dwm.SetErrorText(MediaNotAvailableText(GetCommandName(dwm.runningCommand())));
    return true;
}

// A drive as the host names it: a letter, or a number up to 64 counting from A.
char DriveLetter(uint32_t value) { return value <= 64 ? char('A' + value) : char(value); }

// The command's first string and the record that follows it; an empty name without them.
InStrings FirstString(CDwm &dwm, int conversion)
{
    InStrings in = dwm.GetInStrings(1, conversion).value_or(InStrings{});
    in.texts.resize(1);
    return in;
}

// The host window that shows a video, by the number the host gives; 0 for none.
uint32_t VideoWindow(CDwm &dwm, std::span<const uint8_t> packet, size_t at)
{
    const int32_t number = int32_t(Field32(packet, at));
    return number > 0 && dwm.LookupWindow(number) ? uint32_t(number) : 0;
}

void SendText(CDwm &dwm, const std::string &text)
{
    dwm.SetOutData(std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

int32_t Ok(bool ok) { return ok ? 0 : -1; }

// Capture and printer functions of the view: -1 without the view, -2 when the function fails.
int32_t RunExt(CDwm &dwm, terminal::ExtFunction function, std::vector<uint8_t> payload, std::string *reply = nullptr)
{
    std::string text;
    const auto ok = Station(dwm).ExtFunction(function, std::move(payload), text);
    if (!ok)
        return -1;
    if (reply)
        *reply = std::move(text);
    return *ok ? 0 : -2;
}

std::vector<uint8_t> Words16(std::span<const uint8_t> packet, size_t first, size_t count)
{
    std::vector<uint8_t> block(2 * count);
    for (size_t i = 0; i < count; ++i)
        platform::storeLe16(&block[2 * i], Field16(packet, first + 2 * i));
    return block;
}

// Words of the packet followed by the command's string and its zero; none without the string.
std::optional<std::vector<uint8_t>> WordsAndString(CDwm &dwm, std::span<const uint8_t> packet, size_t count)
{
    const auto in = dwm.GetInStrings(1, kAsSent);
    if (!in || in->texts.empty())
        return std::nullopt;
    std::vector<uint8_t> block = Words16(packet, 16, count);
    block.insert(block.end(), in->texts[0].begin(), in->texts[0].end());
    block.push_back(0);
    return block;
}

// The answer text of a device query cut to the host's maximum at 22; the field then carries
// the full length + 1 so that the host can ask again with room enough.
int32_t AnswerText(CDwm &dwm, std::span<uint8_t> packet, terminal::ExtFunction function)
{
    std::string text;
    if (RunExt(dwm, function, {}, &text) != 0 || text.empty())
        return -1;
    const size_t maximum = Field16(packet, 22);
    SetField16(packet, 22, uint16_t(std::min<size_t>(text.size() + 1, 0xFFFF)));
    if (maximum < text.size() + 1)
        text.resize(maximum > 0 ? maximum - 1 : 0);
    SendText(dwm, text);
    return 0;
}

} // namespace

// ---- Media ---------------------------------------------------------------------------------

int32_t DoMMInit(CDwm &, std::span<uint8_t>) { return 0; }

int32_t DoSPlay(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const InStrings in = FirstString(dwm, kToAnsi);
    const std::string &host = in.texts[0];
    const auto local = host.empty() ? std::nullopt : Station(dwm).CachedFile(host, in.trailer);
    return Ok(local && Media(dwm).PlayRange(*local, packet));
}

int32_t DoStop(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    Media(dwm).CloseMedia(packet);
    return 0;
}

int32_t DoRecord(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    // The host names where the recording goes on its side; on ours it lands in the cache
    // under a name of our own, never on a path the host spells out.
    const std::string host = FirstString(dwm, kKeepOem).texts[0];
    std::string local;
    if (!host.empty()) {
        const auto made = Station(dwm).NewCacheFile(".wav");
        if (!made)
            return -1;
        local = *made;
    }
    const bool started = Media(dwm).RecordMedia(local, host, packet, int32_t(VideoWindow(dwm, packet, 30)));
    if (!started && !local.empty())
        Station(dwm).DiscardCacheFile(local);
    return Ok(started);
}

int32_t DoSReadMixer(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    return Ok(Media(dwm).GetLineVolume(packet));
}

int32_t DoSWriteMixer(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    Media(dwm).SetLineVolume(packet);
    return 0;
}

int32_t DoPlay(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const InStrings in = FirstString(dwm, kToAnsi);
    std::string name = in.texts[0];
    if (name.size() > 1) {
        if (Field32(packet, 26) & kPlayLocalFile) {
            // A file of the PC only from the cache: the host may not play the user's files.
            if (!Station(dwm).IsInCache(name))
                return -1;
        } else {
            const auto local = Station(dwm).CachedFile(name, in.trailer);
            if (!local)
                return -1;
            name = *local;
        }
    } else if (name.empty()) {
        name = std::string(1, DriveLetter(Field32(packet, 42)));
    }
    if (name.size() == 1)
        SetField32(packet, 42, kPlayCdDrive);
    // The window named is told when the clip ends, a window of the terminal view's too.
    return Ok(Media(dwm).PlayMedia(name, packet, int32_t(Field32(packet, 30)), VideoWindow(dwm, packet, 30)));
}

int32_t DoPause(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    return Ok(Media(dwm).PauseMedia(Field32(packet, 16)));
}

int32_t DoResume(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    return Ok(Media(dwm).ResumeMedia(Field32(packet, 16)));
}

int32_t DoEject(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const bool close = Field16(packet, 16) == 2;
    return Ok(Media(dwm).SetCDDoor(DriveLetter(Field16(packet, 18)), !close));
}

int32_t DoGetCd(CDwm &dwm, std::span<uint8_t>)
{
    if (NoMediaWindow(dwm))
        return -2;
    const std::vector<uint8_t> drives = Media(dwm).CDDrives();
    if (drives.size() < 2 || platform::loadLe16(drives.data()) == 0)
        return -1;
    dwm.SetOutData(drives);
    return 0;
}

int32_t DoPlayEvent(CDwm &dwm, std::span<uint8_t> packet)
{
    const uint32_t index = Field32(packet, 16);
    if (index >= kSystemSounds.size()) {
        dwm.SetErrorText(SoundIndexText(index));
        return -1;
    }
    return Ok(Media(dwm).PlaySystemSound(kSystemSounds[index]));
}

int32_t DoGetToc(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto toc = Media(dwm).CDTableOfContents(DriveLetter(Field16(packet, 16)));
    if (!toc)
        return -1;
    dwm.SetOutData(*toc);
    return 0;
}

int32_t DoGetMixers(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto sets = Media(dwm).MixerDevices();
    if (!sets)
        return -1;
    SetField32(packet, 16, uint32_t(sets->size()));
    std::vector<uint8_t> data(4 * sets->size());
    for (size_t i = 0; i < sets->size(); ++i)
        platform::storeLe32(&data[4 * i], (*sets)[i]);
    dwm.SetOutData(data);
    return 0;
}

int32_t DoGetLines(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto lines = Media(dwm).MixerLines(Field32(packet, 16));
    if (!lines)
        return -1;
    SetField32(packet, 20, *lines);
    return 0;
}

int32_t DoGetSources(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto sources = Media(dwm).RecordSource(Field32(packet, 16));
    if (!sources)
        return -1;
    SetField32(packet, 24, sources->offered);
    SetField32(packet, 20, sources->oneAtATime ? 1 : 0);
    return 0;
}

int32_t DoGetControls(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto controls = Media(dwm).LineControls(Field32(packet, 16), Field32(packet, 20));
    if (!controls)
        return -1;
    SetField32(packet, 24, *controls);
    return 0;
}

int32_t DoReadMixer(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto values = Media(dwm).MixerControl(Field32(packet, 16), Field32(packet, 20), Field32(packet, 24));
    if (!values)
        return -1;
    SetField32(packet, 28, (*values)[0]);
    SetField32(packet, 32, (*values)[1]);
    return 0;
}

int32_t DoWriteMixer(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    return Ok(Media(dwm).SetMixerControl(Field32(packet, 16), Field32(packet, 20), Field32(packet, 24),
                                         {Field32(packet, 28), Field32(packet, 32)}));
}

int32_t DoMCIStatus(CDwm &dwm, std::span<uint8_t> packet)
{
    if (NoMediaWindow(dwm))
        return -2;
    const auto info = Media(dwm).TrackInfo(Field32(packet, 16));
    if (!info)
        return -1;
    SetField32(packet, 24, (*info)[0]);
    SetField32(packet, 20, (*info)[1]);
    return int32_t((*info)[2]);
}

// ---- Video capture -------------------------------------------------------------------------

int32_t DoVidCapture(CDwm &dwm, std::span<uint8_t> packet)
{
    auto block = WordsAndString(dwm, packet, 3);
    return block ? RunExt(dwm, terminal::VideoCapture, std::move(*block)) : -1;
}

int32_t DoVidCfg(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoCfg, Words16(packet, 16, 1));
}

int32_t DoVidClose(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoClose, Words16(packet, 16, 1));
}

int32_t DoVidCompression(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoCompression, Words16(packet, 16, 1));
}

namespace {
// A window word and a 32-bit value.
std::vector<uint8_t> WindowAndValue(std::span<const uint8_t> packet)
{
    std::vector<uint8_t> block(6);
    platform::storeLe16(&block[0], Field16(packet, 16));
    platform::storeLe32(&block[2], Field32(packet, 18));
    return block;
}
} // namespace

int32_t DoVidHide(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoHide, WindowAndValue(packet));
}

int32_t DoVidPreview(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoPvw, WindowAndValue(packet));
}

int32_t DoVidRate(CDwm &dwm, std::span<uint8_t> packet)
{
    return RunExt(dwm, terminal::VideoRate, Words16(packet, 16, 2));
}

int32_t DoVidWnd(CDwm &dwm, std::span<uint8_t> packet)
{
    std::vector<uint8_t> block(22);
    platform::storeLe16(&block[0], Field16(packet, 16));
    platform::storeLe32(&block[2], Field32(packet, 18));
    platform::storeLe32(&block[6], Field32(packet, 22));
    platform::storeLe32(&block[10], uint32_t(int32_t(int16_t(Field16(packet, 26)))));
    platform::storeLe32(&block[14], Field16(packet, 28));
    platform::storeLe16(&block[18], Field16(packet, 30));
    platform::storeLe16(&block[20], Field16(packet, 32));
    return RunExt(dwm, terminal::VideoWnd, std::move(block));
}

// ---- Devices and printers ------------------------------------------------------------------

int32_t DoVidDrivers(CDwm &dwm, std::span<uint8_t> packet)
{
    return AnswerText(dwm, packet, terminal::EnumVideoDrivers);
}

int32_t DoGetSlavePrt(CDwm &dwm, std::span<uint8_t> packet)
{
    return AnswerText(dwm, packet, terminal::GetSlavePrt);
}

int32_t DoSetSlavePrt(CDwm &dwm, std::span<uint8_t> packet)
{
    auto block = WordsAndString(dwm, packet, 6);
    return block ? RunExt(dwm, terminal::SetSlavePrt, std::move(*block)) : -1;
}

int32_t DoEnumPrts(CDwm &dwm, std::span<uint8_t> packet)
{
    return AnswerText(dwm, packet, terminal::EnumPrinters);
}

int32_t DoXportReg(CDwm &dwm, std::span<uint8_t> packet)
{
    auto block = WordsAndString(dwm, packet, 2);
    if (!block)
        return -1;
    std::string reply;
    if (RunExt(dwm, terminal::XportReg, std::move(*block), &reply) != 0)
        return -1;
    // The answer text is the settings' number in hexadecimal.
    return int32_t(std::strtoul(reply.c_str(), nullptr, 16));
}

int32_t DoPrtName(CDwm &dwm, std::span<uint8_t>)
{
    auto text = Station(dwm).PrinterNameAnswer();
    if (!text)
        return -1;
    text->resize(std::min(text->size(), text->find('\r')));
    SendText(dwm, *text);
    return 1;
}

} // namespace remotegui
