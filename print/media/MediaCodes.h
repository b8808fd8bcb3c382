// The host-visible media codes: request mode bits, the device table, item states and the
// notification flags. Host programs send and receive these numbers, so they never change.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace media {

// Mode word of a play or record request.
inline constexpr uint32_t kModeWait = 0x0001;
inline constexpr uint32_t kModeReplace = 0x0002;
inline constexpr uint32_t kModeLoop = 0x0004;
inline constexpr uint32_t kModeOverwrite = 0x0008;
inline constexpr uint32_t kModeNewRecording = 0x0010;
inline constexpr uint32_t kModeStopAll = 0x0020;
inline constexpr uint32_t kModeShowControls = 0x0100;

// Completion flags of a notification (wParam of MM_MCINOTIFY).
inline constexpr uint32_t kNotifySuccessful = 1;
inline constexpr uint32_t kNotifySuperseded = 2;
inline constexpr uint32_t kNotifyAborted = 4;
inline constexpr uint32_t kNotifyFailure = 8;
std::string_view notifyFlagName(uint32_t flag);

// Item states answered for the host's status query.
inline constexpr uint32_t kStateIdlePlayer = 1;
inline constexpr uint32_t kStatePlaying = 2;
inline constexpr uint32_t kStateRecording = 3;
inline constexpr uint32_t kStateNoItem = 5;
inline constexpr uint32_t kStatePaused = 6;

// Device codes: 1 to 9 are in the table; 5 to 9 carry no type, so the file chooses.
inline constexpr uint32_t kDeviceWave = 4;
inline constexpr uint32_t kDeviceCdAudio = 3;
inline constexpr uint32_t kDeviceCount = 9;
inline constexpr uint32_t kDeviceByFile = 9; // the player takes any film the file holds

// The program's text for a file no device plays (with the media debugging on), and the
// registration of the media texts (safe to call more than once).
inline constexpr unsigned kNoDeviceText = 423;
void RegisterMediaStrings();

// The MCI device type of a device code, "" for the codes without type; none outside the table.
std::optional<std::string_view> deviceType(uint32_t code);
// The device code that a file's extension names (".wav", ".mid", ".avi"), if any.
std::optional<uint32_t> deviceCodeForFile(std::string_view file);
// The device code that a play request's line code chooses (bits 8-27 of its device word).
uint32_t deviceCodeForLine(uint32_t deviceWord);

} // namespace media
