/*
 * Opens media files and devices through text commands on an MCI channel and keeps one item for
 * each successful open that answers a device number. Open gathers the details in m_request,
 * SelectDevice adds the device and a fresh alias, and IssueMCI_Cmd sends the text and turns
 * m_request into a CMCIObj. Commands pass through IssueMCI_Cmd, which leaves the answer in
 * m_lastReturn and hands errors to ReportMCIError. Because m_request is shared, it must be
 * complete before the open command is sent.
 */
#include "print/media/CMCIWnd.h"

#include "print/media/MciCommandText.h"
#include "print/media/MediaCodes.h"
#include "print/media/MediaShell.h"
#include "print/media/MediaText.h"

#include "platform/resources.h"

#include <charconv>

namespace media {

namespace {

// Reads the digits at the start of the text: "12 x" gives 12. Text without leading digits, or a
// number too large for 32 bits, gives 0, which callers take as no number.
uint32_t readNumber(const std::string &text)
{
    uint32_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

} // namespace

CMCIWnd::CMCIWnd(MciChannel &channel, MediaShell &shell, MediaMixer *mixer)
    : m_channel(channel), m_shell(shell), m_mixer(mixer)
{
}

// The devices are stopped and closed while the channel is still attached, and the items go last.
// Channel and shell are used here and must outlive this object.
CMCIWnd::~CMCIWnd()
{
    m_closing = true;
    send("stop all");
    send("close all");
    m_channel.detach(this);
    m_items.clear();
}

// ---- command channel ----

bool CMCIWnd::errorBoxesShown() const
{
    // Debug mode shows the boxes even where the caller reports errors itself.
    return (m_forcedErrorBoxes > 0 && !m_callerTells) || m_shell.mediaDebug();
}

// Returns true for code 0 and false otherwise, so callers can return its result directly. The
// command in `extra` goes to the trace and not into the box.
bool CMCIWnd::ReportMCIError(uint32_t code, const std::string &extra)
{
    if (code == 0)
        return true;
    m_lastErrorText = format("MCI Error=%u:\n\n", code) + m_channel.errorText(code).substr(0, 200);
    m_shell.trace(m_lastErrorText + "\n\n" + extra);
    if (errorBoxesShown())
        m_shell.showError(m_lastErrorText);
    return false;
}

bool CMCIWnd::IssueMCI_Cmd(const MciCommand &command, bool createItem, CMCIObj **item)
{
    const MciReply reply = m_channel.send(command, this);
    if (m_shell.mediaDebug())
        m_shell.trace("\nIssueMCI_Cmd='" + command.describe() + "'\n--->bRc=" +
                      std::to_string(reply.error == 0) + ", Ret='" + reply.text + "'");
    if (reply.error != 0) {
        m_lastReturn.clear();
        return ReportMCIError(reply.error, command.describe());
    }
    m_lastReturn = reply.text.substr(0, 79);
    // An answer without a device number makes no item but still returns true, and `item` stays
    // untouched; that is why Open also checks the pointer.
    if (createItem) {
        const uint32_t mciId = readNumber(m_lastReturn);
        if (mciId != 0) {
            auto obj = std::make_unique<CMCIObj>();
            obj->DevID = nextFreeNumber();
            obj->MCI_DevID = mciId;
            obj->PlayCmd = m_request.playCmd;
            obj->Alias = m_request.alias;
            obj->DevName = m_request.devName;
            obj->Loop = m_request.loop;
            obj->Synch = m_request.synch;
            obj->Recording = m_request.recording;
            obj->DevNr = m_request.devNr;
            obj->WndMM = m_request.notify;
            obj->AVIWnd = m_request.videoWindow;
            obj->Start = m_request.start;
            obj->End = m_request.end;
            obj->Mode = m_request.mode;
            obj->WinFile = m_request.file;
            // The pointer stays valid when m_items grows, since the vector holds owning pointers,
            // and ends with removeItem.
            if (item)
                *item = obj.get();
            m_items.push_back(std::move(obj));
        }
    }
    return true;
}

bool CMCIWnd::send(std::string text, const std::string &element)
{
    return IssueMCI_Cmd({std::move(text), element});
}

bool CMCIWnd::SendCommand(const std::string &typed, std::string &answer)
{
    const auto command = parseTypedCommand(typed);
    if (!command) {
        answer.clear();
        return ReportMCIError(kMciErrUnrecognizedCommand, typed);
    }
    const bool ok = IssueMCI_Cmd(*command);
    answer = m_lastReturn;
    return ok;
}

// ---- items ----

CMCIObj *CMCIWnd::byNumber(uint32_t itemNumber) const
{
    for (const auto &i : m_items)
        if (i->DevID == itemNumber)
            return i.get();
    return nullptr;
}

CMCIObj *CMCIWnd::byDevice(uint32_t mciDeviceId) const
{
    // An item paused by closing its device keeps its old device number, which no longer stands for
    // it, so it is passed over.
    for (const auto &i : m_items)
        if (i->MCI_DevID == mciDeviceId && !(i->Paused && i->PauseAsStop))
            return i.get();
    return nullptr;
}

// Gives the lowest number not in use, so numbers return after a removal: with 1, 2 and 4 taken it
// gives 3. It starts at 1 because 0 means none in m_awaited.
uint32_t CMCIWnd::nextFreeNumber() const
{
    uint32_t n = 1;
    while (byNumber(n))
        ++n;
    return n;
}

void CMCIWnd::removeItem(const CMCIObj *item)
{
    // The number is compared before the erase, which destroys the item; the caller's pointer is
    // invalid afterwards.
    if (m_awaited == item->DevID)
        m_awaited = 0;
    std::erase_if(m_items, [item](const auto &p) { return p.get() == item; });
    showRecordingMark();
}

// Always returns false, so a step that fails can close its item and return in one statement. The
// item goes even when the close command fails.
bool CMCIWnd::dropItem(CMCIObj *item)
{
    send(format("close %s", item->Alias.c_str()));
    removeItem(item);
    return false;
}

// ---- opening ----

bool CMCIWnd::SelectDevice(uint32_t deviceCode, const std::string &file)
{
    if (const auto type = deviceType(deviceCode)) {
        m_request.devNr = deviceCode;
        m_request.devName = std::string(*type);
        // The counter keeps aliases apart when a device type is opened more than once, as in
        // curr_waveaudio_0 and curr_waveaudio_1.
        m_request.alias = format("curr_%s_%u", m_request.devName.c_str(), unsigned(m_aliasCounter++));
        return true;
    }
    // A code without a device type falls back to the one the file suggests.
    if (const auto code = deviceCodeForFile(file))
        return SelectDevice(*code, file);
    m_request.alias.clear();
    if (m_shell.mediaDebug()) {
        RegisterMediaStrings();
        m_shell.showError(format("Device = %d (0x%04x) - %s\nFile='%s'", int(deviceCode), deviceCode,
                                 std::string(platform::resources::text(kNoDeviceText)).c_str(), file.c_str()));
    }
    return false;
}

bool CMCIWnd::Open(const std::string &file, uint32_t mode, uint32_t deviceCode, MciNotifySink *notify,
                   uint32_t videoWindow, CMCIObj **item, const std::string &extraOpenWords)
{
    m_request.notify = notify;
    m_request.videoWindow = videoWindow;
    m_request.mode = mode;
    m_request.synch = mode & kModeWait;
    m_request.loop = mode & kModeLoop;
    m_request.recording = false;
    m_shell.trace(format("\nOpen(%s): -> PLAY_WITH_MCI=%s", file.c_str(), m_shell.playWithMci() ? "TRUE" : "FALSE"));
    if (!SelectDevice(deviceCode, file))
        return false;
    // This needs the device name from SelectDevice. A refusal is reported as a locked device, in a
    // box unless the caller tells errors itself.
    if (!stopByDevice(mode, m_request.devName)) {
        ForcedErrorBoxes forced(*this);
        ReportMCIError(kMciErrDeviceLocked, m_request.devName);
        return false;
    }
    ForcedErrorBoxes forced(*this);
    // A name of one letter is a drive; the name keeps its case, which names the file here.
    std::string name = file.size() == 1 ? file + ":" : file;
    if (name.empty())
        name = m_request.devName;
    m_request.file = name;
    m_request.typeClause = m_request.devName.empty() ? "" : "type " + m_request.devName;
    // The name travels apart from the command text, which for a wave file begins "open type
    // waveaudio alias curr_waveaudio_0".
    const std::string text = format("open %s alias %s %s", m_request.typeClause.c_str(),
                                    m_request.alias.c_str(), extraOpenWords.c_str());
    CMCIObj *made = nullptr;
    if (!IssueMCI_Cmd({text, name}, true, &made) || !made)
        return false;
    if (item)
        *item = made;
    // The caller already has the item here, so it can still reach it when this last command fails.
    return send(format("set %s time format %s", m_request.alias.c_str(),
                       deviceCode == kDeviceCdAudio ? "tmsf" : "milliseconds"));
}

} // namespace media
