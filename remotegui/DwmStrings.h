// The remote GUI's message texts, by their numbers in the program's string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// The line under every report: what the box's Cancel does.
std::string ReportCancelText();

// Host errors: the text of 15000 + code.
inline constexpr int kHostErrNoWindow = 2, kHostErrNoObject = 4, kHostErrNoWindowMade = 5, kHostErrNoBox = 6,
                     kHostErrNoMemory = 7;
std::optional<std::string> HostErrorText(int code);
// 15000: the line naming the window.
std::string WindowLineText(int32_t window);
// 15001: a code the program has no text for.
std::string UnknownHostErrorText(int code);
// 15003: an inverted rectangle.
std::string BadRectText(int64_t left, int64_t right, int64_t top, int64_t bottom);
// 15008: a type without a creator.
std::string NoCreatorText(int32_t type);
// 15009: the father is missing.
std::string FatherMissingText(int32_t father);
// A window number that would replace the terminal view, the father or one of its ancestors.
std::string ReservedNumberText(int32_t number, int32_t father);
// cwChild: the window cannot go under that father (its own descendant, or too deep).
std::string ChildRefusedText(int32_t child, int32_t father);
// A window number past the 16-bit numbers the host's commands can name.
std::string NumberPastLimitText(int32_t number);
// A window nested deeper than windows nest.
std::string TooDeepText(int32_t father, size_t depth);
// 15011: a property code without a case.
std::string UnknownPropertyText(unsigned property);
// 15011 for cwProperty: "command(property name)".
std::string UnknownPropertyText(std::string_view command, const std::string &property);
// cwMsgBox while the message boxes are not available.
std::string MessageBoxNotAvailableText();
// 15013: a property the host cannot set.
std::string NotSettableText(const std::string &property, unsigned action);
// 15010: the object is of another class than the property's; the command's action and value follow.
std::string WrongClassText(int32_t window, int32_t type, const std::string &property, const char *expected,
                           uint32_t action, uint32_t value);
// 15010 for the item commands: the object is no control with items of the kinds expected.
std::string ItemClassText(std::string_view command, int32_t window, int32_t type, const char *expected);
// 15012: the item was not stored at the index (rc: the control's answer).
std::string ItemNotStoredText(int index, const std::string &text, int rc);
// 18000: a list's column item names a column named before.
std::string ColumnNamedTwiceText(int column, const std::string &before, size_t index, const std::string &now);
// 18001: list items use columns past the highest one a column item defines.
std::string ColumnsUndefinedText(int defined, int used, size_t index, const std::string &text);
// A resource script the host named could not be made local or read.
std::string ResourceScriptNotAvailableText(const std::string &hostFile, const std::string &why);
// A picture the host named could not be made local.
std::string PictureNotAvailableText(const std::string &hostFile, const std::string &why);

// 18002 and 18003: a tree item placed under an item more than one level up, or at the root
// because no item of a lower level comes before it.
std::string TreeLevelSkippedText(const std::string &text, unsigned level, unsigned parentLevel);
std::string TreeParentMissingText(const std::string &text, unsigned level);

// 18004: the host program has no handler for an event of an object of a form; 905 opens it
// when the event is a context menu's command.
std::string NoEventHandlerText(bool contextMenuCommand, int32_t window, std::string_view className,
                               std::string_view eventName);

} // namespace remotegui
