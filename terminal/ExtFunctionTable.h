// The extended functions that command 39 (Ext_functions) selects by the escape-data block's
// command word: each slot's name, the host-version feature the host needs for it and how the
// host is answered. The handlers belong to the terminal view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

inline constexpr int kExtFunctionSlots = 40;
// Highest escape-data format version the dispatcher runs.
inline constexpr uint16_t kExtFunctionVersionMax = 100;

// Feature ids of the host-version feature table.
inline constexpr unsigned kFeatureGeneral = 33474, kFeatureVideo = 33484, kFeaturePrinters = 33485,
                          kFeatureXportReg = 9026;

// Reply modes: none, "%04x\r" of the success, the answer text, the success on serial lines only.
enum ExtReply : uint8_t { kReplyNone = 0, kReplySuccess = 1, kReplyText = 2, kReplySerialSuccess = 4 };
// Set for one call by a request in the payload: answer the success this once.
inline constexpr uint8_t kReplyOnce = 0x80;

struct ExtFunctionSlot {
    const char *name = nullptr; // none for an empty slot
    unsigned feature = 0;
    uint8_t reply = kReplyNone;
};

enum ExtFunction : uint8_t {
    PrintBitmap = 0, ChangeFont = 1, SetDCA = 2, SetWindow = 5, SetFontName = 6, SetFontSize = 7,
    SetFontStyle = 8, SetFontColor = 9, SetFontAlign = 10, SetPrtMode = 11, NewPicture = 13, ClosePicture = 14,
    VideoWnd = 27, VideoPvw = 28, VideoCapture = 29, VideoCfg = 30, VideoRate = 31, VideoClose = 32,
    EnumVideoDrivers = 33, VideoHide = 34, VideoCompression = 35, EnumPrinters = 36, SetSlavePrt = 37,
    GetSlavePrt = 38, XportReg = 39,
};

const std::array<ExtFunctionSlot, kExtFunctionSlots> &ExtFunctionSlots();

// What the host gets after a call by the reply mode (the slot's, with kReplyOnce for this call):
// nothing, or the text to type. The text mode ends the answer text with CR unless it has one.
std::optional<std::string> ExtFunctionAnswer(uint8_t reply, bool success, std::string_view text, bool serialLine);

// The answer text of a call the host version may not make: the 32-bit -1 and a line feed.
inline constexpr std::string_view kFeatureRefusedText = "ffffffff\n";

} // namespace terminal
