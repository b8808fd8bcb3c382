// Megabytes per second of host output through our engine and screen buffer, against libvterm
// with its screen layer fed the equivalent stream in the same run: (a) plain text lines,
// (b) cursor addressing and attribute changes (Wyse sequences for us, ANSI for libvterm).
#include "FigureReporter.h"

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <vector>

#include "terminal/CWSWnd.h"
#include "terminal/EmuClass.h"
#include "terminal/ScreenTarget.h"

using namespace terminal;

namespace {

// Both generators stop at the first whole line or step that reaches this size, so a stream can run
// slightly over. Plain text has 80 bytes a line and stops after 52,429 lines, at 4,194,320 bytes.
constexpr size_t kVolume = 4 << 20; // bytes per stream
constexpr size_t kBlock = 4096;     // one socket read
constexpr int kCols = 80, kRows = 25;

std::string plainText()
{
    std::string s;
    for (unsigned line = 0; s.size() < kVolume; ++line) {
        for (int c = 0; c < 78; ++c)
            s.push_back(char('!' + (line * 7 + unsigned(c)) % 90));
        s += "\r\n";
    }
    return s;
}

// The same screen operations in two encodings: address a cell, set an attribute, write a word.
std::string addressing(bool ansi)
{
    // The two tables are read with the same index, so entries at one position must stand for the
    // same attribute; reordering one alone would make the streams differ in work.
    static const char *const kWyseAttrs[] = {"\x1bG4", "\x1bG0", "\x1bG8", "\x1bGp"};
    static const char *const kAnsiAttrs[] = {"\x1b[7m", "\x1b[0m", "\x1b[4m", "\x1b[2m"};
    std::string s;
    for (unsigned i = 0; s.size() < kVolume; ++i) {
        // Taking the column modulo 72 leaves room for the five-character word: the furthest start,
        // 71, ends at column 75. For i = 4 the cell is row 3, column 52, sent as "4;53" in ANSI,
        // which counts from 1, and as the bytes 35 and 84 in the other encoding, which adds 32.
        unsigned row = (i * 7) % kRows, col = (i * 13) % (kCols - 8);
        if (ansi)
            s += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
        else
            s += {char(0x1B), '=', char(row + 32), char(col + 32)};
        s += (ansi ? kAnsiAttrs : kWyseAttrs)[i % 4];
        s += "word" + std::to_string(i % 10);
    }
    return s;
}

void ours(benchmark::State &state, const std::string &stream)
{
    EmuHost host;
    WSWndShared shared;
    CWSWnd window(kCols, kRows, 0, shared);
    window.SetBufferWidthMode(true);
    ScreenTarget target(window);
    EmuClass engine(std::filesystem::path(ORVEXWS_TABLE_FILE), host);
    const auto *bytes = reinterpret_cast<const uint8_t *>(stream.data());
    // Engine and window live across iterations, so set-up is not timed and each pass starts on the
    // screen the last one left.
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kBlock)
            engine.Emulate({bytes + at, std::min(kBlock, stream.size() - at)}, &target);
        // Reading a cell back gives the work a visible result that the optimizer must keep.
        benchmark::DoNotOptimize(window.buffer().GetCell(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

void libvterm(benchmark::State &state, const std::string &stream)
{
    // libvterm takes rows before columns, the reverse of the CWSWnd constructor above.
    VTerm *vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 0);
    // Obtaining the screen layer makes libvterm maintain a cell buffer too, so both sides parse
    // and store.
    VTermScreen *screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kBlock)
            vterm_input_write(vt, stream.data() + at, std::min(kBlock, stream.size() - at));
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, {0, 0}, &cell);
        benchmark::DoNotOptimize(cell.chars[0]);
    }
    vterm_free(vt);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

} // namespace

int main(int argc, char **argv)
{
    const std::string text = plainText();
    const std::string wyse = addressing(false);
    const std::string ansi = addressing(true);
    benchmark::RegisterBenchmark("ours/plain-text", ours, text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("libvterm/plain-text", libvterm, text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ours/addressing", ours, wyse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("libvterm/addressing", libvterm, ansi)->Unit(benchmark::kMillisecond);
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nthroughput ratio ours / libvterm (MB/s of each stream, medians of five):\n");
    for (const char *what : {"plain-text", "addressing"}) {
        const auto o = reporter.figure(std::string("ours/") + what);
        const auto p = reporter.figure(std::string("libvterm/") + what);
        // The figures are dereferenced only once a ratio exists; a pair without one prints no row.
        if (const auto ratio = reporter.ratio(std::string("ours/") + what, std::string("libvterm/") + what))
            std::printf("  %-12s %6.1f MB/s vs %6.1f MB/s  %.2fx\n", what, *o / 1e6, *p / 1e6, *ratio);
    }
    return 0;
}
