// emuplay [options] STREAM: loads an emulation table, feeds the byte stream file through the
// engine into an 80 x 25 screen and prints the screen as UTF-8 text, one line per row.
//
//   --table FILE   the table file (default: the installed WY99GT.CLS)
//   --size CxR     screen size (default 80x25)
//   --attrs        after the text, the attribute byte of every cell in hex, one line per row
//   --block N      feed the stream in blocks of N bytes (default: all at once)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "terminal/CWSWnd.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenTarget.h"
#include "terminal/TablePath.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: emuplay [--table FILE] [--size CxR] [--attrs] [--block N] STREAM\n");
    return 2;
}

bool parseNumber(std::string_view s, unsigned &out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::filesystem::path table;
    std::filesystem::path stream;
    unsigned cols = 80, rows = 25, block = 0;
    bool attrs = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--table" && i + 1 < argc) {
            table = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            std::string_view s = argv[++i];
            auto x = s.find('x');
            if (x == std::string_view::npos || !parseNumber(s.substr(0, x), cols) ||
                !parseNumber(s.substr(x + 1), rows) || cols > 1000 || rows > 16383)
                return usage();
        } else if (a == "--block" && i + 1 < argc) {
            if (!parseNumber(argv[++i], block))
                return usage();
        } else if (a == "--attrs") {
            attrs = true;
        } else if (stream.empty() && !a.starts_with("--")) {
            stream = a;
        } else {
            return usage();
        }
    }
    if (stream.empty())
        return usage();
    try {
        std::ifstream in(stream, std::ios::binary);
        if (!in)
            throw std::runtime_error(stream.string() + ": cannot be read");
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        terminal::EmuHost host;
        terminal::WSWndShared shared;
        terminal::CWSWnd window(uint16_t(cols), uint16_t(rows), 0, shared);
        window.SetBufferWidthMode(true);
        terminal::ScreenTarget target(window);
        terminal::EmuClass engine(table.empty() ? terminal::defaultTablePath() : table, host);
        std::span<const uint8_t> rest(bytes);
        do {
            size_t n = block ? std::min<size_t>(block, rest.size()) : rest.size();
            engine.Emulate(rest.first(n), &target);
            rest = rest.subspan(n);
        } while (!rest.empty());

        const auto &buf = window.buffer();
        for (uint16_t r = 0; r < buf.rows(); ++r) {
            std::string line;
            for (uint16_t c = 0; c < buf.cols(); ++c)
                line.push_back(char(uint8_t(buf.GetCell(c, r))));
            std::string utf8 = platform::codepage::oemGlyphsToUtf8(line);
            for (char &ch : utf8)
                if (ch == '\0')
                    ch = ' ';
            while (!utf8.empty() && utf8.back() == ' ')
                utf8.pop_back();
            std::printf("%s\n", utf8.c_str());
        }
        if (attrs)
            for (uint16_t r = 0; r < buf.rows(); ++r) {
                for (uint16_t c = 0; c < buf.cols(); ++c)
                    std::printf("%02X", buf.GetCell(c, r) >> 8);
                std::printf("\n");
            }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "emuplay: %s\n", e.what());
        return 1;
    }
    return 0;
}
