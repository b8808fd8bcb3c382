#include "print/media/WavePlayback.h"

#include <QAudioSink>
#include <QMediaDevices>

namespace media {

QAudioFormat audioFormatOf(const WaveFormat &wf)
{
    QAudioFormat format;
    format.setChannelCount(wf.channels);
    format.setSampleRate(int(wf.sampleRate));
    format.setSampleFormat(wf.bitsPerSample == 8    ? QAudioFormat::UInt8
                           : wf.bitsPerSample == 16 ? QAudioFormat::Int16
                                                    : QAudioFormat::Int32);
    return format;
}

WavePlayback::WavePlayback(std::function<void()> ended) : m_ended(std::move(ended)) {}

WavePlayback::~WavePlayback() { stop(); }

bool WavePlayback::start(const WaveFormat &format, std::span<const uint8_t> pcm)
{
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    const QAudioFormat qformat = audioFormatOf(format);
    if (output.isNull() || !output.isFormatSupported(qformat))
        return false;
    m_pcm = QByteArray(reinterpret_cast<const char *>(pcm.data()), qsizetype(pcm.size()));
    m_source.setBuffer(&m_pcm);
    m_source.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(output, qformat);
    // Idle comes once the source is drained and the output has played what it held. The end
    // is handled from the event loop, since the sink must not be destroyed inside its own
    // signal, and only if this very play is still going by then.
    const uint64_t play = ++m_plays;
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this, play](QAudio::State state) {
        if (state != QAudio::IdleState || !m_source.atEnd())
            return;
        QMetaObject::invokeMethod(&m_context, [this, play] {
            if (play != m_plays || !m_sink)
                return;
            stop();
            m_ended();
        }, Qt::QueuedConnection);
    });
    m_sink->start(&m_source);
    if (m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void WavePlayback::pause()
{
    if (m_sink)
        m_sink->suspend();
}

void WavePlayback::resume()
{
    if (m_sink)
        m_sink->resume();
}

bool WavePlayback::paused() const { return m_sink && m_sink->state() == QAudio::SuspendedState; }

void WavePlayback::stop()
{
    if (!m_sink)
        return;
    m_sink->disconnect();
    m_sink->stop();
    m_sink.reset();
    m_source.close();
}

uint32_t WavePlayback::playedMs() const { return m_sink ? uint32_t(m_sink->processedUSecs() / 1000) : 0; }

} // namespace media
