/*
 * Turns mixer calls for a device and line number into requests to the PulseAudio server and waits
 * for each answer. Connection owns the client context and a main loop that is turned only inside
 * iterateUntil, so a call holds its caller until the reply or the time limit. Nothing is kept
 * between calls: target lists the sinks and sources anew and picks the endpoint by position, and
 * the public methods read that copy or send a change under the endpoint's name. Without a ready
 * connection the lists stay empty, so no endpoint is found and no change is sent.
 */
#include "print/media/PulseMixer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace media {

namespace {

using namespace std::chrono_literals;

// A server that does not answer within this time counts as gone.
constexpr auto kServerWait = 2000ms;
// recordChoice joins these codes with |, so each must keep a bit of its own.
constexpr uint32_t kMaster = 0x100, kWave = 0x200, kMicrophone = 0x800;

struct Endpoint {
    std::string name;
    pa_cvolume volume{};
    bool mute = false;
    bool found = false;
};

// The endpoint behind a line of a device, and whether it is a sink.
struct Target {
    Endpoint endpoint;
    bool sink = false;
};

// PA_VOLUME_NORM (65536) maps to 65535, and amplified volumes above it are cut to 65535. The
// product is 64-bit because such volumes would overflow 32 bits.
uint32_t toMixer(pa_volume_t v) { return uint32_t(std::min<uint64_t>(uint64_t(v) * 65535 / PA_VOLUME_NORM, 65535)); }
// The inverse of toMixer, rounding down: 65535 gives 65536, full volume, while 32768 read from the
// server becomes 32767 and is written back as 32767.
pa_volume_t fromMixer(uint32_t v) { return pa_volume_t(uint64_t(v) * PA_VOLUME_NORM / 65535); }

} // namespace

struct PulseMixer::Connection {
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = nullptr;
    bool ready = false;

    Connection()
    {
        context = pa_context_new(pa_mainloop_get_api(loop), "orvexws mixer");
        // With NOAUTOSPAWN a missing server is not started; the connection just stays not ready.
        if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        // A failed or terminated context also ends the wait, so a refusal need not use up the
        // whole time; the state is then asked again to tell it from success.
        ready = iterateUntil([this] {
            const auto s = pa_context_get_state(context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        }) && pa_context_get_state(context) == PA_CONTEXT_READY;
    }
    ~Connection()
    {
        // The context works through the loop's API, so it must go before the loop.
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_mainloop_free(loop);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The poll timeout is in microseconds: each turn sleeps at most 50 ms, so the deadline is
    // looked at even when the server sends nothing.
    bool iterateUntil(const std::function<bool()> &done)
    {
        const auto until = std::chrono::steady_clock::now() + kServerWait;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            if (pa_mainloop_prepare(loop, 50000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }
    // Takes over the caller's reference to op and releases it. Null, which libpulse returns when a
    // request could not be made, counts as failure, as do a cancelled operation and one still
    // running at the deadline.
    bool wait(pa_operation *op)
    {
        if (!op)
            return false;
        const bool ok = iterateUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return ok && done;
    }

    std::vector<Endpoint> sinks()
    {
        std::vector<Endpoint> out;
        if (!ready)
            return out;
        wait(pa_context_get_sink_info_list(
            context,
            [](pa_context *, const pa_sink_info *i, int eol, void *user) {
                // The callback runs once per sink with eol 0 and a last time with eol set and no
                // sink.
                if (eol == 0 && i)
                    static_cast<std::vector<Endpoint> *>(user)->push_back({i->name, i->volume, bool(i->mute), true});
            },
            &out));
        return out;
    }

    // monitors and monitorOf run in parallel: entry i of one belongs to entry i of the other, so
    // both must grow together.
    struct Sources {
        std::vector<Endpoint> monitors; // with the sink's name each monitors
        std::vector<std::string> monitorOf;
        std::vector<Endpoint> plain;
    };
    Sources sources()
    {
        Sources out;
        if (!ready)
            return out;
        wait(pa_context_get_source_info_list(
            context,
            [](pa_context *, const pa_source_info *i, int eol, void *user) {
                if (eol != 0 || !i)
                    return;
                auto *s = static_cast<Sources *>(user);
                if (i->monitor_of_sink != PA_INVALID_INDEX) {
                    s->monitors.push_back({i->name, i->volume, bool(i->mute), true});
                    s->monitorOf.push_back(i->monitor_of_sink_name ? i->monitor_of_sink_name : "");
                } else {
                    s->plain.push_back({i->name, i->volume, bool(i->mute), true});
                }
            },
            &out));
        return out;
    }

    std::string defaultSource()
    {
        std::string name;
        if (ready)
            wait(pa_context_get_server_info(
                context,
                [](pa_context *, const pa_server_info *i, void *user) {
                    if (i && i->default_source_name)
                        *static_cast<std::string *>(user) = i->default_source_name;
                },
                &name));
        return name;
    }

    // The device number is a place in the sink list just fetched. Nothing is returned for a number
    // past its end, an unknown line code, a sink without a monitor or a server without a plain
    // source.
    std::optional<Target> target(uint32_t device, uint32_t lineCode)
    {
        const auto all = sinks();
        if (device >= all.size())
            return std::nullopt;
        if (lineCode == kMaster)
            return Target{all[device], true};
        const auto found = sources();
        if (lineCode == kWave)
            for (size_t i = 0; i < found.monitors.size(); ++i)
                if (found.monitorOf[i] == all[device].name)
                    return Target{found.monitors[i], false};
        // The microphone does not depend on the device: every sink shares the first plain source.
        if (lineCode == kMicrophone && !found.plain.empty())
            return Target{found.plain.front(), false};
        return std::nullopt;
    }

    // A finished operation may still carry a refusal, so the setters need both wait's result and
    // this flag.
    static void success(pa_context *, int ok, void *user) { *static_cast<bool *>(user) = ok != 0; }
};

PulseMixer::PulseMixer() : m_pa(std::make_unique<Connection>()) {}
// Defined here because the unique_ptr needs the complete Connection to delete it.
PulseMixer::~PulseMixer() = default;

uint32_t PulseMixer::deviceCount() { return uint32_t(m_pa->sinks().size()); }

std::optional<std::vector<MixerLine>> PulseMixer::lines(uint32_t device)
{
    // Tells a device that does not exist (no value) from the lines of one that does.
    if (device >= deviceCount())
        return std::nullopt;
    std::vector<MixerLine> out;
    for (uint32_t code : {kMaster, kWave, kMicrophone})
        if (const auto t = m_pa->target(device, code))
            out.push_back({code, uint16_t(t->endpoint.volume.channels), true, true});
    return out;
}

std::optional<std::vector<uint32_t>> PulseMixer::volume(uint32_t device, uint32_t lineCode)
{
    const auto t = m_pa->target(device, lineCode);
    if (!t)
        return std::nullopt;
    std::vector<uint32_t> out;
    for (unsigned c = 0; c < t->endpoint.volume.channels; ++c)
        out.push_back(toMixer(t->endpoint.volume.values[c]));
    return out;
}

bool PulseMixer::setVolume(uint32_t device, uint32_t lineCode, const std::vector<uint32_t> &channels)
{
    const auto t = m_pa->target(device, lineCode);
    // One value per channel is required: a stereo endpoint takes exactly two.
    if (!t || channels.size() != t->endpoint.volume.channels)
        return false;
    // Starting from the endpoint's own volume keeps its channel count, which the server expects.
    pa_cvolume v = t->endpoint.volume;
    for (unsigned c = 0; c < v.channels; ++c)
        v.values[c] = fromMixer(channels[c]);
    bool ok = false;
    const char *name = t->endpoint.name.c_str();
    pa_operation *op = t->sink ? pa_context_set_sink_volume_by_name(m_pa->context, name, &v, Connection::success, &ok)
                               : pa_context_set_source_volume_by_name(m_pa->context, name, &v, Connection::success, &ok);
    return m_pa->wait(op) && ok;
}

std::optional<bool> PulseMixer::mute(uint32_t device, uint32_t lineCode)
{
    const auto t = m_pa->target(device, lineCode);
    if (!t)
        return std::nullopt;
    return t->endpoint.mute;
}

bool PulseMixer::setMute(uint32_t device, uint32_t lineCode, bool on)
{
    const auto t = m_pa->target(device, lineCode);
    if (!t)
        return false;
    bool ok = false;
    const char *name = t->endpoint.name.c_str();
    pa_operation *op = t->sink ? pa_context_set_sink_mute_by_name(m_pa->context, name, on, Connection::success, &ok)
                               : pa_context_set_source_mute_by_name(m_pa->context, name, on, Connection::success, &ok);
    return m_pa->wait(op) && ok;
}

std::optional<RecordChoice> PulseMixer::recordChoice(uint32_t device)
{
    RecordChoice choice;
    // A default source that is neither this sink's monitor nor the first plain source adds no
    // selected bit, though lines may still be available.
    const std::string current = m_pa->defaultSource();
    for (uint32_t code : {kWave, kMicrophone})
        if (const auto t = m_pa->target(device, code)) {
            choice.available |= code;
            if (t->endpoint.name == current)
                choice.selected |= code;
        }
    if (!choice.available)
        return std::nullopt;
    return choice;
}

bool PulseMixer::selectRecordSource(uint32_t device, uint32_t lineCode)
{
    const auto t = m_pa->target(device, lineCode);
    // The MASTER line is a sink, and only a source can be the default for recording.
    if (!t || t->sink)
        return false;
    bool ok = false;
    return m_pa->wait(pa_context_set_default_source(m_pa->context, t->endpoint.name.c_str(), Connection::success, &ok)) &&
           ok;
}

} // namespace media
