// Small services of the designer that need no windows: its numbered messages, number texts
// typed by the user, saved window positions and unit conversions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace designer {

struct DesignerMessage {
    int stringId;
    unsigned style; // MessageBox style: 16 stop, 48 exclamation, 51 Yes/No/Cancel, 52 Yes/No
};
inline constexpr size_t kDesignerMessageCount = 41;
extern const std::array<DesignerMessage, kDesignerMessageCount> kDesignerMessages;
// Entries the editing core shows.
inline constexpr int kMsgOutOfMemory = 1, kMsgSameName = 8, kMsgSameId = 10,
                     kMsgClipboardBusy = 14, kMsgSymbolReadError = 15, kMsgSymbolDuplicates = 20;

// "0x" or "0X" and hexadecimal digits, or decimal digits with an optional leading '-'; an
// empty text passes.
bool IsNumberText(std::string_view text);
int32_t ParseNumber(std::string_view text);
int32_t ParseHexDigits(std::string_view text);
void ReplaceChar(std::string &text, char from, char to);

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect &) const = default;
};
// A saved window position "left,top,right,bottom"; nothing unless it holds four numbers.
std::optional<Rect> ParsePosition(std::string_view text);
std::string FormatPosition(const Rect &r);

} // namespace designer
