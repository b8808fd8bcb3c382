// A fresh folder of the running test case for the files it writes.
#pragma once

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace app::ui {

inline std::filesystem::path testFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        platform::paths::configDir() / "cases" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace app::ui
