// Message boxes of host programs: the host's 16-bit style word, the Windows-style word the
// standard box takes, the extended box's button mask, and the answer codes of both sides.
// Pure tables; the boxes themselves are widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace remotegui {

// Fields of the host style word.
inline constexpr uint16_t kHostButtonSet = 0x000F, kHostIcon = 0x00F0, kHostDefault = 0x0F00,
                          kHostModality = 0x7000;
inline constexpr uint16_t kHostAppModal = 0x1000, kHostSystemModal = 0x2000, kHostModeless = 0x3000;

// The Windows-style word (MB_ values), as the standard box and the application's box read it.
namespace mb {
inline constexpr uint32_t kTypeMask = 0x000F, kIconMask = 0x00F0, kDefMask = 0x0F00, kModeMask = 0x3000;
inline constexpr uint32_t kOk = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4,
                          kRetryCancel = 5;
inline constexpr uint32_t kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconAsterisk = 0x40;
inline constexpr uint32_t kDefButton1 = 0x000, kDefButton2 = 0x100, kDefButton3 = 0x200, kDefButton4 = 0x300;
inline constexpr uint32_t kSystemModal = 0x1000, kHelp = 0x4000;
} // namespace mb

// Answer codes, the same numbers on both sides; 8 and 9 are buttons 134 and 135 of the
// extended box.
enum MsgBoxAnswer : int {
    kAnsNone = 0, kAnsOk = 1, kAnsCancel = 2, kAnsAbort = 3, kAnsRetry = 4, kAnsIgnore = 5, kAnsYes = 6,
    kAnsNo = 7, kAns134 = 8, kAns135 = 9,
};

// Button ids of the extended box, in the order of the mask bits (bit i shows kMaskButtons[i]).
inline constexpr int kButton134 = 134, kButton135 = 135, kButtonHelp = 9;
inline constexpr int kMaskButtons[10] = {1, 3, 6, kButton134, 4, 7, kButton135, 5, 2, kButtonHelp};

// The system icon a box shows; the sound that goes with it.
enum class MsgBoxIcon { Hand, Question, Exclamation, Asterisk };

uint16_t GetMsgBoxButtons(uint16_t hostStyle, std::string_view helpText);
MsgBoxIcon GetMsgBoxIcon(uint16_t hostStyle);
// The index among the shown buttons; -1 when the style names none.
int GetMsgBoxDefButton(uint16_t hostStyle);
// The answer of a button id of the extended box (Help answers nothing).
int MsgBoxButtonAnswer(int buttonId);

// The host's style word as the standard box's; none when a field has no counterpart.
std::optional<uint32_t> HostToWindowsStyle(uint16_t hostStyle);
// An answer of one side to the other: codes 0 to 7 keep their number, any other becomes none.
std::optional<int> ConvertMsgBoxAnswer(int answer);
std::string UnknownAnswerText(int answer);

// cwMsgBox completes the style word the host sent before choosing the box.
uint16_t CompleteHostStyle(uint16_t sent);
// The standard box serves a modal style with a button set up to 5; every other the extended.
bool UsesStandardBox(uint16_t completedStyle);
bool IsModalStyle(uint16_t completedStyle);

// The freedesktop sound theme's name for the sound of an icon.
std::string_view SoundName(MsgBoxIcon icon);

} // namespace remotegui
