/*
 * Finds the sound file that belongs to a message box icon and hands it to the media backend. A
 * missing file or backend ends the attempt silently.
 */
#include "remotegui/widgets/BoxSounds.h"

#include "print/media/MediaBackend.h"

#include <QStandardPaths>

namespace remotegui {

namespace fs = std::filesystem;

std::optional<fs::path> FindThemeSound(std::string_view name)
{
    const QStringList roots = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The folder order outranks the extension: a .wav in an earlier folder wins over an .oga in a
    // later one.
    for (const QString &root : roots)
        for (const char *ext : {".oga", ".ogg", ".wav"}) {
            const fs::path file = fs::path(root.toStdString()) / "sounds" / "freedesktop" / "stereo" /
                                  (std::string(name) + ext);
            // With an error code, a path that cannot be examined counts as no file instead of
            // throwing.
            std::error_code ec;
            if (fs::is_regular_file(file, ec))
                return file;
        }
    return std::nullopt;
}

void PlayBoxSound(MsgBoxIcon icon)
{
    const std::optional<fs::path> file = FindThemeSound(SoundName(icon));
    std::string error;
    media::MediaBackend *backend = file ? media::OpenMediaBackend(error) : nullptr;
    if (backend)
        backend->playFile(*file);
}

} // namespace remotegui
