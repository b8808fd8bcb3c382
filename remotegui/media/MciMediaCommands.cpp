/*
 * Carries out the remote GUI's media commands by handing them to the media window, the mixer or
 * the CD drives, and turns the results into plain values or std::nullopt. Plays and recordings
 * that name a requester go through StartFor, which supplies the sink that reports an item's end to
 * that window. Packet lengths are checked here only where a field is read here; otherwise the
 * packet is passed on whole. A null mixer or drives pointer makes its commands fail or answer an
 * empty list, while the media window is used without a check.
 */
#include "remotegui/media/MciMediaCommands.h"

#include "platform/bytes.h"
#include "print/media/MediaCodes.h"

namespace remotegui {

namespace {
// The play request fields of a cwsPlay or cwPlay packet.
constexpr size_t kMode = 26, kDeviceWord = 42, kItem = 16;
// More mixer devices than a machine has.
constexpr uint32_t kMaxMixers = 32;
} // namespace

// Takes ownership of window, which must not be null, since the destructor calls through it. mixer
// and drives are borrowed and have to outlive this object.
MciMediaCommands::MciMediaCommands(std::unique_ptr<media::CMCIWnd> window, media::MediaMixer *mixer,
                                   media::CdDrives *drives, PlaySound playSound, SendToHost sendToHost)
    : m_window(std::move(window)), m_mixer(mixer), m_drives(drives), m_playSound(std::move(playSound))
{
    m_recordings.send = std::move(sendToHost);
}

// The executor's media go with it.
MciMediaCommands::~MciMediaCommands() { m_window->CloseAll(); }

bool MciMediaCommands::PlayRange(const std::string &file, std::span<uint8_t> packet)
{
    // The device word is the furthest field read, so the 46 bytes asked for here also cover the
    // mode at 26 to 29.
    if (packet.size() < kDeviceWord + 4)
        return false;
    // The whole file: the item number stays on our side.
    const media::PlayRequest request{platform::loadLe32(&packet[kMode]),
                                     media::deviceCodeForLine(platform::loadLe32(&packet[kDeviceWord]))};
    return m_window->PlayRange(file, request, nullptr, nullptr, 0, 0, 0);
}

// Runs start with the sink for requester, or with nullptr for 0 and below. A sink refers to
// m_ended itself, so a callback set later through SetMediaEnded also reaches the sinks already
// made.
bool MciMediaCommands::StartFor(int32_t requester, const std::function<bool(media::MciNotifySink *)> &start)
{
    if (requester <= 0)
        return start(nullptr);
    // A new number gets an empty pointer, filled below; a known one is left alone, and made tells
    // the two apart. The sink must exist before start runs, because start hands out its address.
    const auto [at, made] = m_requesters.try_emplace(requester);
    if (made)
        at->second = std::make_unique<Requester>(requester, m_ended);
    // A requester known before stays in the map even when this start fails, as items started
    // earlier may still hold its sink.
    const bool started = start(at->second.get());
    // A host's failing starts for ever new numbers leave nothing behind.
    if (!started && made)
        m_requesters.erase(at);
    return started;
}

bool MciMediaCommands::PlayMedia(const std::string &name, std::span<uint8_t> packet, int32_t requester,
                                 uint32_t videoWindow)
{
    return StartFor(requester, [&](media::MciNotifySink *notify) {
        return m_window->PlayMedia(name, packet, notify, videoWindow);
    });
}

bool MciMediaCommands::CloseMedia(std::span<uint8_t> packet)
{
    // Reading the item number at 16 takes 20 bytes; a shorter packet fails without reaching the
    // window.
    return packet.size() >= kItem + 4 && m_window->CloseMedia(platform::loadLe32(&packet[kItem]));
}

// cacheFileName ignores its argument and returns m_recordings.next, so the local name has to be
// stored before the start. The next recording overwrites it.
bool MciMediaCommands::RecordMedia(const std::string &localFile, const std::string &hostFile,
                                   std::span<uint8_t> packet, int32_t requester)
{
    // Every recording of the host's is one: asked for, into the cache; an unnamed one is refused.
    m_recordings.next = localFile;
    return StartFor(requester, [&](media::MciNotifySink *notify) {
        return m_window->RecordMedia(hostFile, packet, nullptr, notify, &m_recordings);
    });
}

std::optional<std::array<uint32_t, 3>> MciMediaCommands::TrackInfo(uint32_t item)
{
    // Sized beforehand so that three entries are there to be filled and read back.
    std::vector<uint32_t> values(3);
    if (!m_window->GetTrackInfo(item, media::kTrackLength | media::kTrackPosition | media::kTrackState, values))
        return std::nullopt;
    return std::array<uint32_t, 3>{values[0], values[1], values[2]};
}

bool MciMediaCommands::SetCDDoor(char drive, bool open) { return m_window->SetCDDoor(drive, open, 3); }

std::vector<uint8_t> MciMediaCommands::CDDrives()
{
    // Without a drives object the answer is an empty list, whereas CDTableOfContents answers
    // std::nullopt.
    return m_drives ? media::cdDriveList(*m_drives) : std::vector<uint8_t>{};
}

std::optional<std::vector<uint8_t>> MciMediaCommands::CDTableOfContents(char drive)
{
    auto cd = m_drives ? m_drives->open(drive) : nullptr;
    std::array<uint8_t, media::kCdTocSize> toc{};
    if (!cd || !media::GetCDTOC(*cd, toc))
        return std::nullopt;
    // The buffer has a fixed size; the host gets just the leading bytes that cdTocBytesForHost
    // counts.
    return std::vector<uint8_t>(toc.begin(), toc.begin() + ptrdiff_t(media::cdTocBytesForHost(toc)));
}

bool MciMediaCommands::GetLineVolume(std::span<uint8_t> packet) { return m_mixer && m_mixer->GetLineVolume(packet); }

bool MciMediaCommands::SetLineVolume(std::span<uint8_t> packet) { return m_mixer && m_mixer->SetLineVolume(packet); }

std::optional<std::vector<uint32_t>> MciMediaCommands::MixerDevices()
{
    std::vector<uint32_t> sets;
    if (!m_mixer)
        return std::nullopt;
    const uint32_t count = m_mixer->GetMixerDevices(sets, kMaxMixers);
    // Taking the smaller number means resize never adds entries: of 5 entries, a count of 3 leaves
    // 3 and a count of 8 leaves 5.
    sets.resize(std::min<size_t>(sets.size(), count));
    return sets;
}

std::optional<uint32_t> MciMediaCommands::MixerLines(uint32_t device)
{
    uint32_t lines = 0;
    // A device with 0 lines still gives a value; std::nullopt means that there is no mixer or that
    // the query failed.
    return m_mixer && m_mixer->GetMixerLines(device, lines) ? std::optional<uint32_t>(lines) : std::nullopt;
}

std::optional<RecordSources> MciMediaCommands::RecordSource(uint32_t device)
{
    media::RecordChoice choice;
    if (!m_mixer || !m_mixer->GetRecordSource(device, choice))
        return std::nullopt;
    return RecordSources{choice.available, choice.single};
}

std::optional<uint32_t> MciMediaCommands::LineControls(uint32_t device, uint32_t line)
{
    uint32_t controls = 0;
    return m_mixer && m_mixer->GetLineControls(device, line, controls) ? std::optional<uint32_t>(controls)
                                                                       : std::nullopt;
}

std::optional<std::array<uint32_t, 2>> MciMediaCommands::MixerControl(uint32_t device, uint32_t line,
                                                                      uint32_t control)
{
    // The two values start at zero, so both exist whatever the mixer fills in. A count of 1 with
    // the value 70 is answered as {70, 70}.
    media::ControlRequest request{device, line, control, 0, std::vector<uint32_t>(2)};
    if (!m_mixer || !m_mixer->GetMixerControl(request))
        return std::nullopt;
    // A control of one channel answers it on both.
    return std::array<uint32_t, 2>{request.values[0], request.count >= 2 ? request.values[1] : request.values[0]};
}

bool MciMediaCommands::SetMixerControl(uint32_t device, uint32_t line, uint32_t control,
                                       std::array<uint32_t, 2> values)
{
    media::ControlRequest request{device, line, control, 2, {values[0], values[1]}};
    return m_mixer && m_mixer->SetMixerControl(request);
}

} // namespace remotegui
