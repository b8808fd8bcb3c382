#include "remotegui/widgets/BoxSounds.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QUrl>

namespace remotegui {

namespace fs = std::filesystem;

std::optional<fs::path> FindThemeSound(std::string_view name)
{
    const QStringList roots = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &root : roots)
        for (const char *ext : {".oga", ".ogg", ".wav"}) {
            const fs::path file = fs::path(root.toStdString()) / "sounds" / "freedesktop" / "stereo" /
                                  (std::string(name) + ext);
            std::error_code ec;
            if (fs::is_regular_file(file, ec))
                return file;
        }
    return std::nullopt;
}

void PlayBoxSound(MsgBoxIcon icon)
{
    const std::optional<fs::path> file = FindThemeSound(SoundName(icon));
    if (!file || QMediaDevices::audioOutputs().isEmpty())
        return;
    // The player goes when the sound has ended or failed.
    auto *player = new QMediaPlayer(QCoreApplication::instance());
    player->setAudioOutput(new QAudioOutput(player));
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    player->setSource(QUrl::fromLocalFile(QString::fromStdString(file->string())));
    player->play();
}

} // namespace remotegui
