// A private folder for one test under the test root, emptied first.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace shelltest {

inline std::filesystem::path freshFolder(const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "shell" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace shelltest
