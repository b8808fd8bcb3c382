// Sounds on Qt Multimedia, for the media module: PlaySound's system sounds (see PlaySound.h)
// and sound files played without waiting.
#pragma once

#include <filesystem>
#include <string>

namespace media {

bool QtPlaySound(const std::string &name);
// Nothing plays without an audio output; the player goes when the sound has ended or failed.
void QtPlayFile(const std::filesystem::path &file);

} // namespace media
