// One saved state of a progress box: its five message lines and the positions of its two
// bars, pushed and popped by CMsgDlg::IncrProgressContext.
#pragma once

#include <array>
#include <string>

struct CMsgContext {
    std::array<std::string, 5> lines;
    int firstBar = 0;
    int secondBar = 0;
};
