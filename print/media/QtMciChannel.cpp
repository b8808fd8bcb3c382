/*
 * Carries out MCI command strings on wave, media file and CD audio devices. send splits the text
 * into words; "open" builds a device and stores it under its alias, and other commands find the
 * device by alias and go to Device::command, which calls the virtual method for the verb. The end
 * of a play or record comes back through ended and finish, which post the waiting notification to
 * the event loop. Playing, loading and "wait" all depend on that loop turning, so the code pumps
 * messages instead of blocking.
 */
#include "print/media/QtMciChannel.h"

#include "print/media/MciCommandText.h"
#include "print/media/MciTime.h"
#include "print/media/MediaCodes.h"
#include "print/media/MediaText.h"
#include "print/media/WaveBuffer.h"
#include "print/media/WavePlayback.h"

#include "platform/messagepump.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <array>
#include <limits>
#include <charconv>
#include <optional>

namespace media {

namespace {

using namespace std::chrono_literals;

// How long an open waits for the player to read the file's header.
constexpr auto kLoadWait = 5000ms;
// A "wait" play or record ends at the latest this long after the media's own end.
constexpr auto kWaitMargin = 5000ms;

// The whole word must be a decimal number that fits 32 bits: "250" is taken, while "", "-5",
// "12ms" and "4294967296" give nothing.
std::optional<uint32_t> number(const std::string &w)
{
    uint32_t n = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), n);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size())
        return std::nullopt;
    return n;
}

bool has(const std::vector<std::string> &w, std::string_view word)
{
    return std::any_of(w.begin(), w.end(), [&](const std::string &x) { return sameIgnoringCase(x, word); });
}

// The word after `key`, if any.
std::optional<std::string> after(const std::vector<std::string> &w, std::string_view key)
{
    // Stops one short of the end, so a key that is the last word counts as having no value. In
    // "play a from 100 to 200", "to" gives "200".
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (sameIgnoringCase(w[i], key))
            return w[i + 1];
    return std::nullopt;
}

// Error 0 marks success; command tests for it before it touches the notification.
MciReply ok(std::string text = {}) { return {0, std::move(text)}; }
MciReply err(uint32_t code) { return {code, {}}; }

} // namespace

// One open MCI device. The base keeps the pending notification: a new "notify" command
// supersedes the old one, a stop aborts it, the end of the media completes it.
class QtMciChannel::Device {
public:
    Device(QtMciChannel &channel, uint32_t id) : m_channel(channel), m_id(id) {}
    virtual ~Device() = default;
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    uint32_t id() const { return m_id; }

    // Needs the verb in w[0] and the alias in w[1], which send has checked. The reply to a play or
    // record tells only whether it started; its end is told by the notification.
    MciReply command(const std::vector<std::string> &w, const std::string &element, MciNotifySink *sink)
    {
        const std::string &verb = w[0];
        const bool notify = has(w, "notify");
        const bool wait = has(w, "wait");
        MciReply r;
        if (verb == "play" || verb == "record") {
            r = verb == "play" ? play(w) : record(w);
            if (r.error == 0) {
                // Done only after the new play or record has started, so a command that fails
                // leaves the earlier notification waiting.
                finish(kNotifySuperseded);
                if (notify)
                    m_pending = sink;
                // Must be set before the wait, which ends as soon as it sees the flag false.
                m_running = true;
                if (wait)
                    waitForEnd();
            }
            return r;
        }
        if (verb == "stop") {
            // The device stops first; finish then clears m_running, which also releases a "wait"
            // whose message pump let this stop in.
            r = stop();
            if (r.error == 0)
                finish(kNotifyAborted);
            return r;
        }
        if (verb == "pause")
            return pause();
        if (verb == "resume")
            return resume();
        // The overrides read w[2] without a check of their own, so the third word is required
        // here.
        if (verb == "status")
            return w.size() > 2 ? status(w) : err(kMciErrMissingParameter);
        if (verb == "set")
            return set(w);
        if (verb == "seek")
            return seek(w);
        if (verb == "save")
            return save(element);
        if (verb == "window")
            return window(w);
        if (verb == "put")
            return put(w);
        if (verb == "where")
            return where(w);
        return err(kMciErrUnrecognizedCommand);
    }

    // The media came to its end by itself.
    void ended(uint32_t flag)
    {
        m_running = false;
        finish(flag);
    }

    // Called before a device is removed, because its destructor posts nothing.
    void abort() { finish(kNotifyAborted); }

protected:
    virtual MciReply play(const std::vector<std::string> &w) = 0;
    // A device that does not override a verb refuses it through these defaults.
    virtual MciReply record(const std::vector<std::string> &) { return err(kMciErrUnrecognizedCommand); }
    virtual MciReply stop() = 0;
    virtual MciReply pause() = 0;
    virtual MciReply resume() = 0;
    virtual MciReply status(const std::vector<std::string> &w) = 0;
    virtual MciReply set(const std::vector<std::string> &w)
    {
        const auto format = after(w, "format");
        if (!format)
            return err(kMciErrUnrecognizedKeyword);
        if (*format == "milliseconds" || *format == "ms")
            m_tmsf = false;
        else if (*format == "tmsf")
            m_tmsf = true;
        else
            return err(kMciErrBadTimeFormat);
        return ok();
    }
    virtual MciReply seek(const std::vector<std::string> &) { return err(kMciErrUnrecognizedCommand); }
    virtual MciReply save(const std::string &) { return err(kMciErrUnrecognizedCommand); }
    // A device without a picture has nothing to show in a window.
    virtual MciReply window(const std::vector<std::string> &) { return ok(); }
    virtual MciReply put(const std::vector<std::string> &) { return ok(); }
    virtual MciReply where(const std::vector<std::string> &) { return ok(); }
    virtual uint32_t lengthMs() const = 0;

    bool tmsf() const { return m_tmsf; }
    std::unique_ptr<VideoScreen> screenFor(uint32_t handle)
    {
        // Without a screen factory, or when it knows no such window, the result is null and
        // "window" answers out of range.
        return m_channel.m_screens ? m_channel.m_screens(handle) : nullptr;
    }
    QtMciChannel &m_channel;

private:
    void finish(uint32_t flag)
    {
        // Posts at most one notification per command: the pointer is cleared at once, so a second
        // end finds nothing to send.
        if (m_pending)
            m_channel.postNotify(m_pending, flag, m_id);
        m_pending = nullptr;
        // A superseding command keeps the device running; any other flag means the play or record
        // is over.
        if (flag != kNotifySuperseded)
            m_running = false;
    }
    void waitForEnd()
    {
        // The limit is for an end that is never reported: a play of a 3000 ms file waits at most
        // 8000 ms. Meanwhile other events and commands are handled.
        const auto limit = std::chrono::milliseconds(lengthMs()) + kWaitMargin;
        platform::pumpUntil([this] { return !m_running; }, limit);
    }

    uint32_t m_id;
    // Null when no "notify" is outstanding; it is passed on only as a key, and postNotify's
    // callback checks it against m_sinks before use.
    MciNotifySink *m_pending = nullptr;
    bool m_running = false;
    bool m_tmsf = false;
};

namespace {

// A media file: a wave read whole plays from memory, anything else through QMediaPlayer; a
// wave device also records into its own copy of the file, which "save" writes.
class MediaFileDevice final : public QtMciChannel::Device {
public:
    MediaFileDevice(QtMciChannel &channel, uint32_t id, bool wave)
        : Device(channel, id), m_wave(wave), m_playback([this] {
              // The position is moved to the end of the played range, so a later play without
              // "from" goes on from there.
              m_position = m_playEnd;
              ended(kNotifySuccessful);
          })
    {
    }

    // Reads the file's header; an error number when it cannot be played.
    uint32_t load(const std::string &file, bool fresh)
    {
        // A new recording has no file name: a later "save" must give one, and "play" is refused
        // until something is recorded.
        if (fresh)
            return 0;
        m_file = file;
        if (!QFileInfo::exists(QString::fromStdString(file)))
            return kMciErrFileNotFound;
        if (m_wave) {
            std::string error;
            // A file that cannot be read as a wave fails here only if deviceCodeForFile also takes
            // it for one; another kind opened as "waveaudio" goes on to the player.
            if (!m_buffer.load(file, error) && deviceCodeForFile(file) == kDeviceWave)
                return kMciErrCannotLoadDriver;
        }
        // A wave file read whole needs no player until it plays; a recording never does.
        if (m_wave && m_buffer.lengthMs())
            return 0;
        return loadPlayer();
    }

protected:
    MciReply play(const std::vector<std::string> &w) override
    {
        // Recorded or loaded samples take priority; the player serves only when there are none.
        if (fromMemory())
            return playWave(w);
        // A new recording that is still empty has neither player nor file name, so it ends here.
        if (!m_player && (m_file.empty() || loadPlayer() != 0))
            return err(kMciErrDeviceNotReady);
        // Without an audio device the player's audio thread cannot run: sound is refused
        // here, and a video plays without its sound.
        if (!m_audio && !QMediaDevices::audioOutputs().isEmpty()) {
            // Made at the first play that finds an output, so a device that appears after "open"
            // is still used.
            m_audio = std::make_unique<QAudioOutput>();
            m_player->setAudioOutput(m_audio.get());
        }
        if (!m_audio && !m_player->hasVideo())
            return err(kMciErrNoDevice);
        const auto from = after(w, "from");
        const auto to = after(w, "to");
        // Both numbers are checked before anything changes; the later number calls are
        // dereferenced on the strength of this.
        if ((from && !number(*from)) || (to && !number(*to)))
            return err(kMciErrOutOfRange);
        // Set again at every play, or the end mark of an earlier "to" would cut this one short.
        m_to = to ? number(*to) : std::nullopt;
        if (from)
            m_player->setPosition(qint64(*number(*from)));
        m_player->play();
        return ok();
    }

    MciReply record(const std::vector<std::string> &w) override
    {
        if (!m_wave)
            return err(kMciErrUnrecognizedCommand);
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (input.isNull())
            return err(kMciErrNoDevice);
        const auto from = after(w, "from");
        const auto to = after(w, "to");
        if ((from && !number(*from)) || (to && !number(*to)))
            return err(kMciErrOutOfRange);
        // Without "from" the take starts at m_position, where a seek, a stop or an earlier take
        // left it.
        m_recordAt = from ? *number(*from) : m_position;
        m_recordTo = to ? number(*to) : std::nullopt;
        // An empty or backward range is refused; take subtracts these unsigned values and relies
        // on it.
        if (m_recordTo && *m_recordTo <= m_recordAt)
            return err(kMciErrOutOfRange);
        m_overwrite = has(w, "overwrite");
        m_playback.stop();
        m_taken.clear();
        // Records in the buffer's own format, so the bytes can be spliced into its samples without
        // conversion.
        m_source = std::make_unique<QAudioSource>(input, audioFormatOf(m_buffer.format()));
        // Small fragments, so that a take ends close to its length rather than a buffer later.
        m_source->setBufferSize(qsizetype(m_buffer.format().bytesPerSecond() / 20));
        QIODevice *io = m_source->start();
        if (!io) {
            m_source.reset();
            return err(kMciErrHardware);
        }
        // With the source as context object, the connection goes when the source is destroyed.
        QObject::connect(io, &QIODevice::readyRead, m_source.get(), [this, io] { take(io->readAll()); });
        return ok();
    }

    MciReply stop() override
    {
        if (m_source)
            endRecording();
        else if (m_playback.active()) {
            // Read before the stop: once m_playback is inactive, positionMs would fall back to the
            // old m_position.
            m_position = positionMs();
            m_playback.stop();
        } else if (m_player)
            m_player->pause();
        return ok();
    }
    MciReply pause() override
    {
        m_playback.pause();
        if (m_player)
            m_player->pause();
        return ok();
    }
    MciReply resume() override
    {
        // A play from memory goes first; the player is asked only when none is active.
        if (m_playback.active()) {
            m_playback.resume();
            return ok();
        }
        if (!m_player)
            return err(kMciErrDeviceNotReady);
        m_player->play();
        return ok();
    }

    MciReply status(const std::vector<std::string> &w) override
    {
        const std::string &what = w[2];
        if (what == "length")
            return ok(std::to_string(lengthMs()));
        if (what == "position")
            return ok(std::to_string(positionMs()));
        if (what == "mode") {
            // Recording is tested first, since the source exists exactly while a take is running.
            if (m_source)
                return ok("recording");
            if (m_playback.active())
                return ok(m_playback.paused() ? "paused" : "playing");
            if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState)
                return ok("playing");
            return ok("stopped");
        }
        if (what == "media")
            return ok("true");
        return err(kMciErrUnrecognizedKeyword);
    }

    MciReply seek(const std::vector<std::string> &w) override
    {
        const auto to = after(w, "to");
        if (!to)
            return err(kMciErrMissingParameter);
        // A number past the end is cut to it: "to 5000" in a 2000 ms file gives 2000.
        if (*to == "end")
            m_position = lengthMs();
        else if (*to == "start")
            m_position = 0;
        else if (const auto n = number(*to))
            m_position = std::min(*n, lengthMs());
        else
            return err(kMciErrOutOfRange);
        m_playback.stop(); // a seek ends a play, as it does on any device
        // The player needs the same place, because positionMs asks it rather than m_position
        // unless it is stopped.
        if (m_player)
            m_player->setPosition(qint64(m_position));
        return ok();
    }

    MciReply save(const std::string &file) override
    {
        if (!m_wave)
            return err(kMciErrUnrecognizedCommand);
        // Puts a running take into the buffer first, so that it is part of the saved file.
        if (m_source)
            endRecording();
        // Without a name the device's own file is written; a new recording has none and gives a
        // write error.
        const std::string target = file.empty() ? m_file : file;
        std::string error;
        if (target.empty() || !m_buffer.save(target, error))
            return err(kMciErrFileWrite);
        return ok();
    }

    // "window <alias> handle <n>" or "handle default" (no window of the host's).
    MciReply window(const std::vector<std::string> &w) override
    {
        // The sink exists only when loadPlayer found a picture; for sound the command succeeds and
        // does nothing.
        if (!m_video)
            return ok();
        const auto handle = after(w, "handle");
        if (!handle)
            return err(kMciErrUnrecognizedKeyword);
        if (sameIgnoringCase(*handle, "default")) {
            m_screen.reset();
            return ok();
        }
        const auto n = number(*handle);
        auto screen = n ? screenFor(*n) : nullptr;
        // The current screen is replaced only once the new one exists, so a bad handle leaves the
        // picture where it was.
        if (!screen)
            return err(kMciErrOutOfRange);
        m_screen = std::move(screen);
        // Applies a "put" that came before the window was given; an empty m_placed means the whole
        // window.
        m_screen->place(m_placed);
        return ok();
    }

    // "put <alias> destination [at x y width height]": without "at", the whole window.
    MciReply put(const std::vector<std::string> &w) override
    {
        if (!m_video)
            return ok();
        if (!has(w, "destination"))
            return err(kMciErrUnrecognizedKeyword);
        const auto at = std::find_if(w.begin(), w.end(), [](const std::string &x) { return sameIgnoringCase(x, "at"); });
        if (at == w.end())
            m_placed.reset();
        else {
            std::array<int, 4> r{};
            // "at" and its four numbers make five words: "at 10 20 320 240" becomes x 10, y 20,
            // width 320, height 240.
            if (w.end() - at < 5)
                return err(kMciErrMissingParameter);
            for (size_t i = 0; i < r.size(); ++i) {
                const auto n = number(*(at + 1 + ptrdiff_t(i)));
                // QRect holds ints, so larger values are refused. m_placed changes only after all
                // four have passed.
                if (!n || *n > uint32_t(std::numeric_limits<int>::max()))
                    return err(kMciErrOutOfRange);
                r[i] = int(*n);
            }
            m_placed = QRect(r[0], r[1], r[2], r[3]);
        }
        if (m_screen)
            m_screen->place(m_placed);
        return ok();
    }

    // "where <alias> destination": "x y width height"; "where <alias> source": the film's own
    // picture, "0 0 width height".
    MciReply where(const std::vector<std::string> &w) override
    {
        if (!m_video)
            return ok();
        if (has(w, "source")) {
            // A player that knows no resolution yields an invalid size of -1 by -1, which is
            // reported as 0 0.
            const QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
            return ok(format("0 0 %d %d", std::max(size.width(), 0), std::max(size.height(), 0)));
        }
        if (!has(w, "destination"))
            return err(kMciErrUnrecognizedKeyword);
        // Without a screen the answer is the rectangle of the last "put", or "0 0 0 0" if there
        // was none.
        const QRect r = m_screen ? m_screen->rect() : m_placed.value_or(QRect());
        return ok(format("%d %d %d %d", r.x(), r.y(), r.width(), r.height()));
    }

    uint32_t lengthMs() const override
    {
        // A wave that has samples, or has no player, is measured by its buffer, so the length
        // grows as takes are inserted. The player's duration is kept from going below 0 before the
        // cast to unsigned.
        if (m_wave && (m_buffer.lengthMs() || !m_player))
            return m_buffer.lengthMs();
        return m_player ? uint32_t(std::max<qint64>(m_player->duration(), 0)) : 0;
    }

private:
    bool fromMemory() const { return m_wave && m_buffer.lengthMs(); }

    // Plays the wave's samples from the position or "from" up to "to" or the end.
    MciReply playWave(const std::vector<std::string> &w)
    {
        // Reached only through fromMemory, so the buffer holds samples.
        const auto from = after(w, "from");
        const auto to = after(w, "to");
        if ((from && !number(*from)) || (to && !number(*to)))
            return err(kMciErrOutOfRange);
        // Start is cut to the length first, because std::clamp needs its lower bound not above its
        // upper. In a 5000 ms wave, "from 1000 to 9000" plays 1000 to 5000, and "from 1000 to 500"
        // gives an empty range at 1000.
        const uint32_t start = std::min(from ? *number(*from) : m_position, lengthMs());
        const uint32_t end = std::clamp(to ? *number(*to) : lengthMs(), start, lengthMs());
        const size_t begin = m_buffer.offsetOf(start);
        const std::span<const uint8_t> pcm(m_buffer.samples());
        if (!m_playback.start(m_buffer.format(), pcm.subspan(begin, m_buffer.offsetOf(end) - begin)))
            return err(kMciErrNoDevice);
        // positionMs adds the time played to the start and caps it at the end; the end callback
        // uses the end too.
        m_playStart = start;
        m_playEnd = end;
        return ok();
    }

    uint32_t loadPlayer()
    {
        m_player = std::make_unique<QMediaPlayer>();
        // The source loads in the background and its status changes only while events run, hence
        // the pump below.
        m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(m_file)));
        const auto loaded = [this] {
            const auto s = m_player->mediaStatus();
            return s != QMediaPlayer::LoadingMedia && s != QMediaPlayer::NoMedia;
        };
        platform::pumpUntil(loaded, kLoadWait);
        // Asked again to tell a loaded file from a wait that ran out.
        if (!loaded())
            return kMciErrCannotLoadDriver;
        // A file the player reads without finding a sound or a picture of some size in it is
        // none to play (a reader may take any bytes for a picture stream it cannot size).
        const bool sized = !m_player->metaData().value(QMediaMetaData::Resolution).toSize().isEmpty();
        if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia || (!m_player->hasAudio() && !(m_player->hasVideo() && sized)))
            return kMciErrInvalidFile;
        if (m_player->hasVideo()) {
            m_video = std::make_unique<QVideoSink>();
            m_player->setVideoSink(m_video.get());
            QObject::connect(m_video.get(), &QVideoSink::videoFrameChanged, m_video.get(),
                             [this](const QVideoFrame &frame) {
                                 // Frames that arrive while no window is set are dropped.
                                 if (m_screen)
                                     m_screen->show(frame.toImage());
                             });
        }
        // The handlers are connected only after loading has succeeded, so a failed "open" is told
        // by its error number and not also through ended.
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(), [this](auto s) {
            if (s == QMediaPlayer::EndOfMedia)
                ended(kNotifySuccessful);
        });
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                         [this] { ended(kNotifyFailure); });
        QObject::connect(m_player.get(), &QMediaPlayer::positionChanged, m_player.get(), [this](qint64 at) {
            // The player has no end mark of its own, so a "to" takes effect at the first position
            // report at or past it. The state test keeps a move of a paused player from counting
            // as an end, and the pause prevents a second one.
            if (m_to && at >= qint64(*m_to) && m_player->playbackState() == QMediaPlayer::PlayingState) {
                m_player->pause();
                ended(kNotifySuccessful);
            }
        });
        return 0;
    }

    uint32_t positionMs() const
    {
        // During a take the position is its start plus the time of the bytes received: 88200 bytes
        // at 176400 a second add 500 ms. The product is 64-bit so that long takes do not overflow.
        if (m_source)
            return m_recordAt + uint32_t(uint64_t(m_taken.size()) * 1000 / m_buffer.format().bytesPerSecond());
        if (m_playback.active())
            return std::min(m_playStart + m_playback.playedMs(), m_playEnd);
        if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState)
            return uint32_t(std::max<qint64>(m_player->position(), 0));
        return m_position;
    }

    void take(const QByteArray &bytes)
    {
        m_taken.insert(m_taken.end(), bytes.begin(), bytes.end());
        if (!m_recordTo)
            return;
        // The byte count of the asked range: from 1000 to 3000 ms at 176400 bytes a second it is
        // 352800. The last fragment usually overshoots, so the take is trimmed to it.
        const uint64_t wanted = uint64_t(*m_recordTo - m_recordAt) * m_buffer.format().bytesPerSecond() / 1000;
        if (m_taken.size() >= wanted) {
            m_taken.resize(size_t(wanted));
            // The take goes into the buffer before the end is reported, so whoever is notified
            // finds the new length and position.
            endRecording();
            ended(kNotifySuccessful);
        }
    }

    void endRecording()
    {
        if (!m_source)
            return;
        // What the source still holds belongs to the take too.
        m_source->stop();
        m_source.reset();
        // "overwrite" replaces samples from m_recordAt on; otherwise the take is inserted there.
        if (m_overwrite)
            m_buffer.overwrite(m_recordAt, m_taken);
        else
            m_buffer.insert(m_recordAt, m_taken);
        // Leaves the position at the end of the take, so a next record goes on from it; m_taken is
        // still needed for its size here.
        m_position = m_recordAt + uint32_t(uint64_t(m_taken.size()) * 1000 / m_buffer.format().bytesPerSecond());
        m_taken.clear();
    }

    bool m_wave;
    std::string m_file;
    WaveBuffer m_buffer;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QVideoSink> m_video;
    std::unique_ptr<VideoScreen> m_screen; // goes with the device
    std::optional<QRect> m_placed;
    std::unique_ptr<QAudioSource> m_source;
    WavePlayback m_playback;
    uint32_t m_playStart = 0;
    uint32_t m_playEnd = 0;
    // The bytes of the running take, kept apart from m_buffer until endRecording.
    std::vector<uint8_t> m_taken;
    // The "to" of a play through the player, in milliseconds; empty when it runs to the media's
    // end.
    std::optional<uint32_t> m_to;
    // The place while nothing plays or records, in milliseconds; the next play from memory or
    // record starts here unless it has a "from".
    uint32_t m_position = 0;
    uint32_t m_recordAt = 0;
    std::optional<uint32_t> m_recordTo;
    bool m_overwrite = false;
};

// An audio CD played by the drive itself; positions in the "tmsf" format are track numbers
// and "tt:mm:ss:ff" texts.
class CdAudioDevice final : public QtMciChannel::Device {
public:
    CdAudioDevice(QtMciChannel &channel, uint32_t id, std::unique_ptr<CdDrive> drive)
        : Device(channel, id), m_drive(std::move(drive))
    {
        // The end of a play is found by asking the drive twice a second, so its notification may
        // come about half a second late.
        m_poll.setInterval(500);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (!m_drive->playing()) {
                m_poll.stop();
                ended(kNotifySuccessful);
            }
        });
    }

protected:
    MciReply play(const std::vector<std::string> &w) override
    {
        const auto tracks = m_drive->tracks();
        if (!tracks || tracks->empty())
            return err(kMciErrDeviceNotReady);
        const auto trackOf = [&](uint32_t n) -> const CdTrack * {
            for (const auto &t : *tracks)
                if (t.number == n)
                    return &t;
            return nullptr;
        };
        const auto from = after(w, "from");
        const auto to = after(w, "to");
        // A word that is not a number becomes 0, which is then looked up as a track number and
        // refused as out of range when the disc lists none.
        const CdTrack *first = from ? trackOf(number(*from).value_or(0)) : &tracks->front();
        const CdTrack *last = to ? trackOf(number(*to).value_or(0)) : &tracks->back();
        if (!first || !last)
            return err(kMciErrOutOfRange);
        // "to n" ends where track n starts; without it the disc plays to its end.
        const uint32_t end = to ? last->start.totalFrames() : last->start.totalFrames() + last->length.totalFrames();
        if (!m_drive->playMsf(first->start, Msf::fromFrames(end)))
            return err(kMciErrHardware);
        // Polling begins only after the drive has accepted the play.
        m_poll.start();
        return ok();
    }
    MciReply stop() override
    {
        // The timer stops first, or it would find the drive silent and report a successful end in
        // place of the abort.
        m_poll.stop();
        return m_drive->stop() ? ok() : err(kMciErrHardware);
    }
    MciReply pause() override { return m_drive->pause() ? ok() : err(kMciErrHardware); }
    MciReply resume() override { return m_drive->resume() ? ok() : err(kMciErrHardware); }
    MciReply set(const std::vector<std::string> &w) override
    {
        // "open" opens the door and any other word closes it; without "door" the base handles the
        // time format.
        if (const auto door = after(w, "door"))
            return m_drive->setDoor(*door == "open") ? ok() : err(kMciErrHardware);
        return Device::set(w);
    }
    MciReply status(const std::vector<std::string> &w) override
    {
        const std::string &what = w[2];
        // Answered before the track list is needed, so an empty drive can say "false" rather than
        // give an error.
        if (what == "media")
            return ok(m_drive->mediaPresent() ? "true" : "false");
        const auto tracks = m_drive->tracks();
        if (!tracks)
            return err(kMciErrDeviceNotReady);
        if (what == "number")
            return ok(std::to_string(tracks->size()));
        if (what == "length") {
            if (const auto n = after(w, "track"))
                for (const auto &t : *tracks)
                    if (t.number == number(*n).value_or(0))
                        return ok(format("%02u:%02u:%02u", t.length.minutes, t.length.seconds, t.length.frames));
            return ok(std::to_string(lengthMs()));
        }
        if (what == "position" || what == "current") {
            const auto at = m_drive->position();
            const uint32_t frames = at ? at->totalFrames() : 0;
            // The last track that starts at or before the position wins, which relies on the list
            // being in disc order; a position before the first start counts as the first track.
            uint8_t track = tracks->empty() ? 0 : tracks->front().number;
            for (const auto &t : *tracks)
                if (t.start.totalFrames() <= frames)
                    track = t.number;
            if (what == "current")
                return ok(std::to_string(track));
            const Msf m = Msf::fromFrames(frames);
            // A CD has 75 frames a second, so 4500 frames are 60000 ms.
            return ok(tmsf() ? format("%02u:%02u:%02u:%02u", track, m.minutes, m.seconds, m.frames)
                             : std::to_string(frames * 1000 / 75));
        }
        if (what == "mode")
            return ok(m_drive->playing() ? "playing" : "stopped");
        return err(kMciErrUnrecognizedKeyword);
    }
    uint32_t lengthMs() const override
    {
        const auto tracks = m_drive->tracks();
        if (!tracks || tracks->empty())
            return 0;
        // The end of the last track counted from frame 0 of the disc, so it includes what lies
        // before the first track.
        return (tracks->back().start.totalFrames() + tracks->back().length.totalFrames()) * 1000 / 75;
    }

private:
    std::unique_ptr<CdDrive> m_drive;
    QTimer m_poll;
};

} // namespace

QtMciChannel::QtMciChannel(CdDrives &drives) : m_drives(drives) {}

// Defined here, where Device is complete, so that the stored devices can be deleted.
QtMciChannel::~QtMciChannel() = default;

// A sink must be detached before it is destroyed; notifications already posted to it are then
// dropped.
void QtMciChannel::detach(MciNotifySink *sink) { m_sinks.erase(sink); }

void QtMciChannel::postNotify(MciNotifySink *sink, uint32_t flag, uint32_t deviceId)
{
    // Delivery waits for the event loop, so a sink is not called from within the command that
    // caused the notification. The set is checked at delivery, since the sink may have been
    // detached in between.
    QTimer::singleShot(0, &m_context, [this, sink, flag, deviceId] {
        if (m_sinks.count(sink))
            sink->mciNotify(flag, deviceId);
    });
}

MciReply QtMciChannel::send(const MciCommand &command, MciNotifySink *sink)
{
    // Any command with a sink registers it, even without "notify", since a later check accepts
    // only known sinks.
    if (sink)
        m_sinks.insert(sink);
    const auto w = splitMciWords(command.text);
    if (w.empty())
        return err(kMciErrUnrecognizedCommand);
    if (w[0] == "open")
        return open(w, command.element);
    if (w.size() < 2)
        return err(kMciErrMissingParameter);
    if (w[1] == "all" && (w[0] == "close" || w[0] == "stop")) {
        for (auto &[alias, device] : m_devices)
            device->abort();
        if (w[0] == "close")
            m_devices.clear();
        return ok();
    }
    const auto it = m_devices.find(w[1]);
    if (it == m_devices.end())
        return err(kMciErrInvalidDeviceName);
    if (w[0] == "close") {
        // Tells a waiting sink of the abort while the device still exists to post it.
        it->second->abort();
        m_devices.erase(it);
        return ok();
    }
    return it->second->command(w, command.element, sink);
}

MciReply QtMciChannel::open(const std::vector<std::string> &w, const std::string &element)
{
    const auto alias = after(w, "alias");
    if (!alias)
        return err(kMciErrMissingParameter);
    if (m_devices.count(*alias))
        return err(kMciErrDuplicateAlias);
    const std::string type = after(w, "type").value_or("");
    // Taken before the open can fail, so a failed one uses up a number and no id is handed out
    // twice in a row.
    const uint32_t id = m_nextId++;
    std::unique_ptr<Device> device;
    if (type == "cdaudio") {
        if (element.empty())
            return err(kMciErrMissingParameter);
        // Only the first character of the element names the drive; the test above makes sure there
        // is one.
        auto drive = m_drives.open(element[0]);
        if (!drive)
            return err(kMciErrInvalidDeviceName);
        device = std::make_unique<CdAudioDevice>(*this, id, std::move(drive));
    } else {
        // A recording starts empty with "new", without an element, or when the element merely
        // repeats the type. Only "waveaudio" can do so, as the other types need a file.
        const bool fresh = has(w, "new") || element.empty() || element == type;
        if (fresh && type != "waveaudio")
            return err(kMciErrMissingParameter);
        auto file = std::make_unique<MediaFileDevice>(*this, id, type == "waveaudio" ||
                                                                      deviceCodeForFile(element) == kDeviceWave);
        // The device enters the map only after loading, so a failed open leaves the alias free.
        if (const uint32_t e = file->load(element, fresh))
            return err(e);
        device = std::move(file);
    }
    m_devices.emplace(*alias, std::move(device));
    // The id in the reply is the one later passed to mciNotify, so the caller can match the two.
    return ok(std::to_string(id));
}

} // namespace media
