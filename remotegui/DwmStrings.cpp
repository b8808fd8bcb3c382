/*
 * Builds the English texts the remote GUI reports, one function to a message, from the values the
 * caller passes in. The functions share no state and show nothing themselves. Simple lines are
 * joined with std::string; formatted ones go through snprintf into a local buffer, which cuts a
 * text that is too long instead of overrunning.
 */
#include "remotegui/DwmStrings.h"

#include <cstdio>

namespace remotegui {

std::string CodeOutOfRangeText(unsigned code, unsigned count)
{
    char buf[128];
    // The code is printed in decimal and in hexadecimal, so 500 reads "500 (0x01f4)"; count is the
    // first code past the end.
    std::snprintf(buf, sizeof buf, "Unknown remote GUI command %u (0x%04x): the commands end below %u.", code, code,
                  count);
    return buf;
}

std::string NoHandlerText(unsigned code, std::string_view name)
{
    char buf[160];
    // A string_view need not end in a zero, so the precision gives the length, as an int because
    // %.*s takes one.
    std::snprintf(buf, sizeof buf, "The remote GUI command %u (0x%04x) %.*s is not available in this version.", code,
                  code, int(name.size()), name.data());
    return buf;
}

std::string NoMemoryText(size_t bytes)
{
    return "Not enough memory for a remote GUI packet of " + std::to_string(bytes) + " bytes.";
}

std::string AnswerCutText(size_t bytes, size_t kept)
{
    return "The answer of " + std::to_string(bytes) + " bytes was cut to " + std::to_string(kept) + " bytes.";
}

std::string ReportCancelText()
{
    return "OK: go on. Cancel: show no further reports and disconnect the session.";
}

std::string MediaNotAvailableText(std::string_view command)
{
    return "Sound, video and printers are not available: " + std::string(command) + ".";
}

std::string SoundIndexText(unsigned index)
{
    return "There is no system sound " + std::to_string(index) + ": the sounds are numbered 0 to 18.";
}

std::string ChildRefusedText(int32_t child, int32_t father)
{
    return "Window " + std::to_string(child) + " cannot go under window " + std::to_string(father) +
           ": that window is the window itself or one of its descendants, or the windows would nest too deep.";
}

std::string NumberPastLimitText(int32_t number)
{
    return "No window number is free: window " + std::to_string(number) + " is past the highest number 65535.";
}

std::string TooDeepText(int32_t father, size_t depth)
{
    return "Window " + std::to_string(father) + " is nested " + std::to_string(depth) +
           " levels deep: windows nest no deeper.";
}

std::optional<std::string> HostErrorText(int code)
{
    // Codes without a case, 3 for example, give no text, so a caller can tell them apart and use
    // UnknownHostErrorText.
    switch (code) {
    case kHostErrNoWindow: return "The window does not exist.";
    case kHostErrNoObject: return "The window object could not be made.";
    case kHostErrNoWindowMade: return "The window could not be made.";
    case kHostErrNoBox: return "The message box could not be made.";
    case kHostErrNoMemory: return "Not enough memory for the answer.";
    default: return std::nullopt;
    }
}

std::string WindowLineText(int32_t window)
{
    char buf[64];
    // The mask keeps the hexadecimal form to four digits for a negative number: -1 reads "Window
    // -1 (0xffff):".
    std::snprintf(buf, sizeof buf, "Window %d (0x%04x):", int(window), unsigned(window) & 0xFFFFu);
    return buf;
}

std::string UnknownHostErrorText(int code)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "Host error %d (0x%04x).", code, unsigned(code) & 0xFFFFu);
    return buf;
}

std::string BadRectText(int64_t left, int64_t right, int64_t top, int64_t bottom)
{
    char buf[160];
    // int64_t is long on some platforms and long long on others; the casts make each argument
    // match %lld.
    std::snprintf(buf, sizeof buf, "The rectangle is not valid: left %lld, right %lld, top %lld, bottom %lld.",
                  static_cast<long long>(left), static_cast<long long>(right), static_cast<long long>(top),
                  static_cast<long long>(bottom));
    return buf;
}

std::string NoCreatorText(int32_t type)
{
    char buf[128];
    // No mask here, unlike the window number: a type of -1 shows all its bits, 0xffffffff.
    std::snprintf(buf, sizeof buf, "Windows of type %d (0x%04x) cannot be made.", int(type), unsigned(type));
    return buf;
}

std::string FatherMissingText(int32_t father)
{
    return "The father window " + std::to_string(father) + " does not exist.";
}

std::string ReservedNumberText(int32_t number, int32_t father)
{
    return "Window number " + std::to_string(number) + " cannot be used under father " + std::to_string(father) +
           ": it is the terminal view, the father or one of its ancestors.";
}

std::string UnknownPropertyText(unsigned property)
{
    return "Property " + std::to_string(property) + " is not known for this command.";
}

std::string UnknownPropertyText(std::string_view command, const std::string &property)
{
    // This overload is for a property known by name: cwProperty and Foo read "Unknown property:
    // cwProperty(Foo)".
    return "Unknown property: " + std::string(command) + "(" + property + ")";
}

std::string MessageBoxNotAvailableText() { return "Message boxes are not available in this version."; }

std::string NotSettableText(const std::string &property, unsigned action)
{
    return property + " cannot be set (action " + std::to_string(action) + ").";
}

std::string WrongClassText(int32_t window, int32_t type, const std::string &property, const char *expected,
                           uint32_t action, uint32_t value)
{
    char buf[320];
    // The text holds at most 319 characters, so with a very long property name the action and
    // value at the end are cut first.
    std::snprintf(buf, sizeof buf,
                  "cwProperty(%s): window %d is of class 0x%03x, not %s. [action=%u (0x%04x), value=%u (0x%04x)]",
                  property.c_str(), int(window), unsigned(type), expected, unsigned(action), unsigned(action),
                  unsigned(value), unsigned(value));
    return buf;
}

std::string ItemClassText(std::string_view command, int32_t window, int32_t type, const char *expected)
{
    char buf[320];
    std::snprintf(buf, sizeof buf, "%.*s: window %d is of class 0x%03x, not %s.", int(command.size()), command.data(),
                  int(window), unsigned(type), expected);
    return buf;
}

std::string ItemNotStoredText(int index, const std::string &text, int rc)
{
    // -1 and -2 are list box results of the Windows API and are shown by name; another rc appears
    // as its number.
    const std::string why = rc == -1 ? "LB_ERR" : rc == -2 ? "LB_ERRSPACE" : std::to_string(rc);
    char buf[320];
    // At most 200 bytes of the item are printed, which leaves room in the buffer for the index and
    // the reason after it.
    std::snprintf(buf, sizeof buf, "The item \"%.200s\" was not stored at index %d (%s).", text.c_str(), index,
                  why.c_str());
    return buf;
}

std::string ColumnNamedTwiceText(int column, const std::string &before, size_t index, const std::string &now)
{
    char buf[400];
    // Two names of up to 120 bytes each, the numbers and the fixed words stay within 400 bytes, so
    // the buffer's end does not cut the second name.
    std::snprintf(buf, sizeof buf, "List column %d, named \"%.120s\", is named again by item %zu: \"%.120s\".", column,
                  before.c_str(), index, now.c_str());
    return buf;
}

std::string ColumnsUndefinedText(int defined, int used, size_t index, const std::string &text)
{
    char buf[320];
    std::snprintf(buf, sizeof buf, "The list defines %d columns but uses %d (item %zu: \"%.120s\").", defined, used,
                  index, text.c_str());
    return buf;
}

std::string ResourceScriptNotAvailableText(const std::string &hostFile, const std::string &why)
{
    // An empty why stands for a file that is not in the cache; otherwise the caller's reason ends
    // the line.
    return "The resource script '" + hostFile + "' cannot be loaded: " + (why.empty() ? "it is not in the cache." : why);
}

std::string PictureNotAvailableText(const std::string &hostFile, const std::string &why)
{
    return "The picture '" + hostFile + "' cannot be shown: " + (why.empty() ? "it is not in the cache." : why);
}

std::string TreeLevelSkippedText(const std::string &text, unsigned level, unsigned parentLevel)
{
    char buf[400];
    // An item of level 4 after one of level 1 is said to follow no item of level 3 and to be
    // placed under the item of level 1. The level must be at least 1, since the unsigned level - 1
    // would wrap at 0.
    std::snprintf(buf, sizeof buf,
                  "The tree item \"%.120s\" of level %u follows no item of level %u: \"%.120s\" is placed under the "
                  "item of level %u before it.",
                  text.c_str(), level, level - 1, text.c_str(), parentLevel);
    return buf;
}

std::string TreeParentMissingText(const std::string &text, unsigned level)
{
    char buf[400];
    // For an item of level 2 this names level 1 as missing. As in TreeLevelSkippedText, the level
    // must be at least 1.
    std::snprintf(buf, sizeof buf,
                  "The tree item \"%.120s\" of level %u has no item of level %u before it: \"%.120s\" is placed at "
                  "level 0.",
                  text.c_str(), level, level - 1, text.c_str());
    return buf;
}

std::string NoEventHandlerText(bool contextMenuCommand, int32_t window, std::string_view className,
                               std::string_view eventName)
{
    static constexpr const char *kContextMenuCommand = "Context menu command. "; // 905
    char buf[320];
    // The prefix is an empty string for other events, so one format serves both cases. The class
    // name comes last, so an overlong text loses the end of the line first.
    std::snprintf(buf, sizeof buf, "%sWindow %d has no handler in the host program for the event %.*s of class %.*s.",
                  contextMenuCommand ? kContextMenuCommand : "", int(window), int(eventName.size()), eventName.data(),
                  int(className.size()), className.data());
    return buf;
}

} // namespace remotegui
