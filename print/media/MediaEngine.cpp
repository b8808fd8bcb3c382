#include "print/media/MediaEngine.h"

namespace media {

MediaEngine::MediaEngine(MediaShell &shell)
    : m_shell(shell), m_drives(systemCdDrives()), m_channel(*m_drives), m_mixer(m_pulse, shell)
{
}

} // namespace media
