// The program refuses to start while two string tables give one number; its tests say so
// instead of failing on every check (the clash itself fails in test_texts.cpp).
#pragma once

#include "app/frame/ProgramStrings.h"

#include <stdexcept>
#include <string>

namespace app::ui {

// Empty when every table of the program could be added, else the clash.
inline std::string stringTableClash()
{
    try {
        RegisterProgramStrings();
        return {};
    } catch (const std::logic_error &e) {
        return e.what();
    }
}

} // namespace app::ui
