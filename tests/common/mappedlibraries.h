// Whether this process has a library mapped now: the tests of the modules the program opens on
// first use look for a library's name in /proc/self/maps before and after that use.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace orvextest {

inline bool IsMapped(const std::string &library)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

} // namespace orvextest
