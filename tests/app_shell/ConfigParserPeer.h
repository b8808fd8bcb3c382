// Python's configparser as an INI reader that shares no code with ours: every key of a file as
// "section|key|value" lines, in file order, names in the case they were written.
#pragma once

#include "ShellTestFolder.h"

#include <cstdio>
#include <memory>
#include <string>

namespace shelltest {

inline std::string readWithConfigParser(const std::filesystem::path &ini)
{
    const auto script = ini.parent_path() / "configparser_peer.py";
    writeFile(script, "import configparser, sys\n"
                      "p = configparser.RawConfigParser(strict=False, interpolation=None)\n"
                      "p.optionxform = str\n"
                      "p.read(sys.argv[1], encoding='latin-1')\n"
                      "for s in p.sections():\n"
                      "    for k, v in p.items(s):\n"
                      "        print(f'{s}|{k}|{v}')\n");
    const std::string command = std::string(PYTHON3) + " '" + script.string() + "' '" + ini.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

} // namespace shelltest
