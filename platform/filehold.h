// The hold a running session keeps on a file of its own (its temporary profile), and the
// probe by which a later start tells a held file from one left behind. Both sides must use
// this one lock kind: the kernel keeps whole-file locks (flock) and record locks (fcntl)
// apart, so a probe of the other kind would see a held file as free.
#pragma once

namespace platform {

// Takes the whole file for this open file description at once; false when another
// description holds it. The hold ends when the description's last descriptor closes, or
// with the process, however it ends.
bool holdWholeFile(int fd);

} // namespace platform
