/*
 * Translates the style word a host program sends for a message box into the form each of two boxes
 * takes, and button ids into answer codes. CompleteHostStyle has to run first, because
 * IsModalStyle and UsesStandardBox take a word with no modality for a box that is not modal.
 * UsesStandardBox then picks the way on: HostToWindowsStyle for the standard box, the GetMsgBox
 * functions and MsgBoxButtonAnswer for the extended one. No state is kept between calls.
 */
#include "remotegui/MsgBoxStyle.h"

#include <array>

namespace remotegui {

namespace {

// Button mask by button set 0 to 10 (bit order of kMaskButtons).
constexpr std::array<uint16_t, 11> kSetMasks{0x001, 0x101, 0x092, 0x124, 0x024, 0x110,
                                             0x100, 0x06C, 0x000, 0x12C, 0x16C};
// Bit 9, the place of kButtonHelp in kMaskButtons.
constexpr uint16_t kHelpBit = 0x200;

// A help text this short that begins with '@' is a code, not a topic.
bool IsHelpCode(std::string_view help) { return help.size() <= 3 && !help.empty() && help[0] == '@'; }

} // namespace

uint16_t GetMsgBoxButtons(uint16_t hostStyle, std::string_view helpText)
{
    const unsigned set = hostStyle & kHostButtonSet;
    // Set 3 gives 0x124, bits 2, 5 and 8, which kMaskButtons turns into ids 6, 7 and 2: Yes, No,
    // Cancel. Sets 11 to 15 lie past the table and show no button.
    uint16_t mask = set < kSetMasks.size() ? kSetMasks[set] : 0;
    if (!helpText.empty() && !IsHelpCode(helpText))
        mask |= kHelpBit;
    return mask;
}

MsgBoxIcon GetMsgBoxIcon(uint16_t hostStyle)
{
    switch (hostStyle & 0xF0) {
    case 0x30: return MsgBoxIcon::Question;
    case 0x40: return MsgBoxIcon::Exclamation;
    case 0x50: return MsgBoxIcon::Asterisk;
    default: return MsgBoxIcon::Hand;
    }
}

// The host counts from 1: 0x200 gives 2 - 1 = 1, the second shown button.
int GetMsgBoxDefButton(uint16_t hostStyle) { return int((hostStyle & kHostDefault) >> 8) - 1; }

int MsgBoxButtonAnswer(int buttonId)
{
    // Help must be caught here: its id 9 is also the number of kAns135.
    switch (buttonId) {
    case kButton134: return kAns134;
    case kButton135: return kAns135;
    case kButtonHelp: return kAnsNone;
    default: return buttonId;
    }
}

std::optional<uint32_t> HostToWindowsStyle(uint16_t hostStyle)
{
    const uint32_t set = hostStyle & kHostButtonSet;
    if (set > mb::kRetryCancel)
        return std::nullopt;
    uint32_t style = set;
    // The host's default field is one step ahead of the Windows one, so 0x200 becomes 0x100; 0x000
    // and 0x100 both mean the first button.
    switch (hostStyle & kHostDefault) {
    case 0x000: break;
    case 0x100: style |= mb::kDefButton1; break;
    case 0x200: style |= mb::kDefButton2; break;
    case 0x300: style |= mb::kDefButton3; break;
    case 0x400: style |= mb::kDefButton4; break;
    default: return std::nullopt;
    }
    switch (hostStyle & kHostIcon) {
    case 0x00:
    case 0x20: style |= mb::kIconHand; break;
    case 0x30: style |= mb::kIconQuestion; break;
    case 0x40: style |= mb::kIconExclamation; break;
    case 0x50:
    case 0x60: style |= mb::kIconAsterisk; break;
    default: return std::nullopt;
    }
    if ((hostStyle & kHostModality) == kHostSystemModal)
        style |= mb::kSystemModal;
    return style;
}

std::optional<int> ConvertMsgBoxAnswer(int answer)
{
    if (answer >= 0 && answer <= kAnsNo)
        return answer;
    return std::nullopt;
}

std::string UnknownAnswerText(int answer) { return "Unknown MessageBox() rcode=" + std::to_string(answer); }

uint16_t CompleteHostStyle(uint16_t sent)
{
    const uint16_t set = sent & kHostButtonSet;
    uint16_t modality = sent & kHostModality;
    // Button set 8 is modeless whatever modality was sent: 0x0008 completes to 0x3158, while
    // 0x0001 becomes 0x1151.
    if (set == 8)
        modality = kHostModeless;
    else if (modality == 0)
        modality = kHostAppModal;
    uint16_t def = sent & kHostDefault;
    if (def == 0)
        def = 0x100;
    uint16_t icon = sent & kHostIcon;
    // Icon values 0x00 and 0x10 count as not given.
    if (icon < 0x20)
        icon = 0x50;
    return uint16_t(modality | def | icon | set);
}

bool IsModalStyle(uint16_t completedStyle)
{
    const uint16_t modality = completedStyle & kHostModality;
    return modality == kHostAppModal || modality == kHostSystemModal;
}

bool UsesStandardBox(uint16_t completedStyle)
{
    return IsModalStyle(completedStyle) && (completedStyle & kHostButtonSet) <= 5;
}

std::string_view SoundName(MsgBoxIcon icon)
{
    switch (icon) {
    case MsgBoxIcon::Question: return "dialog-question";
    case MsgBoxIcon::Exclamation: return "dialog-warning";
    case MsgBoxIcon::Asterisk: return "dialog-information";
    case MsgBoxIcon::Hand: break;
    }
    return "dialog-error";
}

} // namespace remotegui
