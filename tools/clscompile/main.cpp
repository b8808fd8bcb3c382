// clscompile SOURCE OUTPUT: compiles an emulation table source (data/WY99GT.txt) to the table
// file the program loads, and reads the result back through the program's own loader.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "terminal/EmuTableFile.h"
#include "terminal/EmuTableSource.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: clscompile SOURCE OUTPUT\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string(argv[1]) + ": cannot be read");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = std::filesystem::path(argv[1]).filename().string();
        const auto table = terminal::parseTableSource(text, name);
        const auto bytes = terminal::writeTableFile(table);
        terminal::parseTableFile(bytes, std::filesystem::path(argv[2]).filename().string());
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            throw std::runtime_error(std::string(argv[2]) + ": cannot be written");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "clscompile: %s\n", e.what());
        return 1;
    }
    return 0;
}
