// The remote GUI's message texts, by their numbers in the program's string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace remotegui {

inline constexpr int kMsgNoMemory = 7, kMsgCodeOutOfRange = 453, kMsgNoHandler = 454, kMsgSoundIndex = 456;

std::string CodeOutOfRangeText(unsigned code, unsigned count);
std::string NoHandlerText(unsigned code, std::string_view name);
std::string NoMemoryText(size_t bytes);
std::string AnswerCutText(size_t bytes, size_t kept);
std::string MediaNotAvailableText(std::string_view command);
std::string SoundIndexText(unsigned index);

} // namespace remotegui
