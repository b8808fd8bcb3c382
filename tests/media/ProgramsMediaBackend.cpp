// Linked into the test executables that play sound or films: before anything of Qt starts they
// take Qt Multimedia's backend as the program takes it at its start, so a test run by hand plays
// as the program does instead of crashing in a backend that cannot play here.
#include "print/media/MediaBackendChoice.h"

namespace {

[[maybe_unused]] const media::MediaBackendChoice g_choice = media::UseWorkingMediaBackend();

} // namespace
