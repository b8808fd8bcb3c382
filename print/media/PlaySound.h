// PlaySound for the sound dialog: a system sound by name, played to its end. The names are
// the wave files of the data folder's "sounds" (name.wav), or a wave file's own path.
#pragma once

#include <string>

namespace media {

// False when the name names no sound, there is no audio device, or it did not play.
bool PlaySound(const std::string &name);

} // namespace media
