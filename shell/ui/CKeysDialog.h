// The special keys of a session profile: the accelerator (a function key and up to two
// modifiers, as rows of the two key tables) and the Alt, F1 and Print Screen switches. The
// profile fills it, runs it and converts the rows back into key codes.
#pragma once

#include "shell/ui/CGeneralDlg.h"

#include <cstdint>

namespace app::ui {

struct KeyName {
    uint16_t virtualKey;
    uint16_t stringId;
};

inline constexpr KeyName kHotKeys[] = {
    {0x71, 9},  {0x72, 10}, {0x73, 11}, {0x74, 12}, {0x75, 13}, {0x76, 14},
    {0x77, 15}, {0x78, 16}, {0x79, 17}, {0x7A, 18}, {0x7B, 19},
};
inline constexpr KeyName kModifierKeys[] = {{0, 5}, {0x11, 6}, {0x10, 7}};

class CKeysDialog : public CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 119;
    static constexpr int kFunctionKey = 1104, kFirstModifier = 1052, kSecondModifier = 1105, kAltKey = 1093,
                         kF1Key = 1094, kPrintScreenKey = 1097;

    explicit CKeysDialog(QWidget *parent = nullptr);

    int m_nFunctionKey = -1, m_nFirstModifier = -1, m_nSecondModifier = -1;
    int m_bAltKey = 0, m_bF1Key = 0, m_bPrintScreenKey = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;
    uint32_t helpId() const override { return 0x77; }
};

} // namespace app::ui
