// A wave played from memory through the audio output. It ends when the output has played its
// last sample, not when the last byte was handed to the output, so nothing of the sound's tail
// is cut when the device closes at its end.
#pragma once

#include "print/media/WaveBuffer.h"

#include <QAudioFormat>
#include <QBuffer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QAudioSink;

namespace media {

// The Qt format of a PCM wave (8-bit unsigned, 16-bit or 32-bit signed).
QAudioFormat audioFormatOf(const WaveFormat &format);

class WavePlayback {
public:
    // `ended` is called from the event loop once the sound has played to its end.
    explicit WavePlayback(std::function<void()> ended);
    ~WavePlayback();
    WavePlayback(const WavePlayback &) = delete;
    WavePlayback &operator=(const WavePlayback &) = delete;

    // Plays `pcm`; false when the default output cannot take the format.
    bool start(const WaveFormat &format, std::span<const uint8_t> pcm);
    void pause();
    void resume();
    void stop();

    bool active() const { return m_sink != nullptr; }
    bool paused() const;
    // Milliseconds of the sound the output has played so far.
    uint32_t playedMs() const;

private:
    std::function<void()> m_ended;
    QObject m_context; // where the end is delivered; its calls die with the playback
    uint64_t m_plays = 0;
    QByteArray m_pcm;
    QBuffer m_source;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace media
