// One open media item of a media window: what was opened, how it plays, and where its end is
// reported.
#pragma once

#include "print/media/MciChannel.h"

#include <array>
#include <cstdint>
#include <string>

namespace media {

class HostFileCache;

inline constexpr size_t kRecordRequestSize = 46;

struct CMCIObj {
    uint32_t DevID = 0;     // the number callers and the host use
    uint32_t MCI_DevID = 0; // the device number the "open" answered
    std::string PlayCmd;    // "play <alias> [wait] notify", without its range
    std::string Alias;
    std::string DevName; // "waveaudio", "sequencer", "cdaudio" or ""
    bool Loop = false;
    bool Synch = false;
    bool Recording = false;
    bool Paused = false;
    bool PauseAsStop = false; // paused, and the device closed: resume reopens the file
    uint32_t DevNr = 0;
    MciNotifySink *WndMM = nullptr;
    uint32_t AVIWnd = 0; // the window that shows video, 0 for none
    std::string Position; // the position text taken at a pause
    uint32_t Start = 0;
    uint32_t End = 0;
    uint32_t Mode = 0;
    bool Locked = false;
    HostFileCache *pDwmCache = nullptr;
    std::string WinFile;
    std::string ORVEXFile;
    std::array<uint8_t, kRecordRequestSize> RecordRequest{};
};

} // namespace media
