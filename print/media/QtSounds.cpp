#include "print/media/QtSounds.h"

#include "platform/messagepump.h"
#include "platform/paths.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace media {

namespace {

using namespace std::chrono_literals;

// A system sound is short; one that plays longer than this is cut.
constexpr auto kLongestSound = 10000ms;

QString soundFile(const std::string &name)
{
    const QString given = QString::fromStdString(name);
    if (QFileInfo(given).isFile())
        return given;
    const QString file = QString::fromStdString((platform::paths::dataDir() / "sounds" / (name + ".wav")).string());
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace

bool QtPlaySound(const std::string &name)
{
    const QString file = soundFile(name);
    // Without an audio device the sound has nowhere to go (and the backend cannot run).
    if (file.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return false;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(file));
    platform::pumpUntil([&] { return effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null; },
                        2000ms);
    if (effect.status() != QSoundEffect::Ready)
        return false;
    effect.play();
    platform::pumpUntil([&] { return effect.isPlaying(); }, 1000ms);
    platform::pumpUntil([&] { return !effect.isPlaying(); }, kLongestSound);
    return true;
}

void QtPlayFile(const std::filesystem::path &file)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // The player goes when the sound has ended or failed.
    auto *player = new QMediaPlayer(QCoreApplication::instance());
    player->setAudioOutput(new QAudioOutput(player));
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    player->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    player->play();
}

} // namespace media
