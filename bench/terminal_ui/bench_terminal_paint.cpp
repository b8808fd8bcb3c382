// Frames per second: the terminal view paints a 132 x 50 screen whose every cell changed since
// the last frame into a device of its own size, as it paints its window; the peer draws the same
// cells with one QPainter::drawText per run of equal attributes into a picture of the same size.
#include "FigureReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "terminal/EmuCommands.h"
#include "terminal/EmuData.h"
#include "terminal/TerminalColors.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/FontNames.h"

namespace {

constexpr uint16_t kCols = 132, kRows = 50;

// Stands in for the program around the view with fixed answers and empty actions, so host work
// adds next to nothing to the measured time.
class QuietHost : public terminal::ui::ViewHost {
public:
    bool isConnected() const override { return false; }
    bool isPasting() const override { return false; }
    void setPasting(bool) override {}
    // Reports every byte as accepted although nothing is sent, so a caller sees no short write.
    long emulationSend(std::span<const uint8_t> b, uint16_t) override { return long(b.size()); }
    void queuePendingSend(std::span<const uint8_t>) override {}
    uint16_t charPacing() const override { return 0; }
    bool useAltNumTyping() const override { return false; }
    bool oddKeyboard() const override { return false; }
    bool numLockFixUpOff() const override { return false; }
    bool numLockOn() const override { return true; }
    void setNumLock(bool) override {}
    bool lightsByte(uint8_t &) const override { return false; }
    void updateLights() override {}
    void kbdLayoutTick() override {}
    void delayMs(uint32_t) override {}
    bool askStopPaste() override { return false; }
    void pasteRunning(bool) override {}
    void pasteLineHook() override {}
    terminal::ui::PrintOffSettings printOffSettings() const override { return {}; }
    bool specialKeyToHost(terminal::ui::SpecialKey) const override { return false; }
    bool takeAccelerator(uint8_t) override { return false; }
};

// One frame's screen: text, box lines and eight attribute stripes that move every frame.
std::vector<uint8_t> frameText(unsigned frame)
{
    std::vector<uint8_t> text(size_t(kCols) * kRows);
    for (size_t i = 0; i < text.size(); ++i) {
        // Shifting by 7 a frame changes every cell: two values 7 apart differ modulo 90 and cannot
        // both be multiples of 11. In frame 1, cell 0 has v = 7 and gets '(', while cell 4 has v =
        // 11 and gets 0xC4.
        const unsigned v = unsigned(i + frame * 7);
        text[i] = (v % 11 == 0) ? uint8_t(0xC4) : uint8_t(0x21 + v % 90);
    }
    return text;
}


void BM_ViewRepaint(benchmark::State &state)
{
    // The view is given this host, so the host is declared first and outlives it.
    QuietHost host;
    terminal::ui::COrvexwsView view(host);
    // The host's command that gives the status line's row to the screen: all 50 rows are painted.
    terminal::EmuData command;
    view.ExecCommand(terminal::ENABLE_25, command);
    view.ResizeScreen(kCols, kRows, false);
    // The image takes its size from the view, so it has to be created after the resize.
    QImage device(view.size(), QImage::Format_RGB32);
    unsigned frame = 0;
    for (auto _ : state) {
        // Making the text is inside the timed loop here and in the peer, so it weighs on both
        // figures alike.
        const std::vector<uint8_t> text = frameText(frame);
        view.SetAttr(uint8_t(frame % 16));
        // Each frame starts again at the top left and so overwrites the cells of the one before.
        // The qualified name calls the CWSWnd function itself, not an override in the view.
        view.CWSWnd::SetCursorPos(0, 0);
        // One character is held back, 6,599 of 6,600, so the write stops just before the bottom
        // right cell.
        view.WriteText(std::span(text).first(text.size() - 1), false);
        view.render(&device);
        // constBits() reads the pixels without detaching, so no copy of the image is added to the
        // timing.
        benchmark::DoNotOptimize(device.constBits());
        ++frame;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainDrawText(benchmark::State &state)
{
    terminal::LogFont lf;
    lf.face = "Courier New";
    lf.height = -14;
    const QFont font = terminal::ui::qtFont(lf);
    const QFontMetrics metrics(font);
    // The width of one 'M' serves for all columns, which relies on a fixed-pitch font.
    const int cw = metrics.horizontalAdvance(QLatin1Char('M')), ch = metrics.height();
    QImage image(kCols * cw, kRows * ch, QImage::Format_RGB32);
    unsigned frame = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> text = frameText(frame);
        QPainter painter(&image);
        painter.setFont(font);
        // The bits above the low four stay at 1 and select the background; the frame number moves
        // the low four, so frame 26 gives 0x1A. One attribute covers the whole frame, so each row
        // is a single run with one fill and one drawText.
        const unsigned attr = 0x10 | (frame % 16);
        for (int row = 0; row < kRows; ++row) {
            // Each byte becomes one character, and row 2, for example, starts at byte 264.
            const QString line = QString::fromLatin1(reinterpret_cast<const char *>(text.data()) + row * kCols, kCols);
            const terminal::COLORREF bg = terminal::IrgbToColor(attr >> 4), fg = terminal::IrgbToColor(attr);
            // drawText leaves the background alone by default, so the row is filled first, or the
            // previous frame's glyphs would show through.
            painter.fillRect(0, row * ch, kCols * cw, ch, QColor(terminal::GetRValue(bg), terminal::GetGValue(bg), terminal::GetBValue(bg)));
            painter.setPen(QColor(terminal::GetRValue(fg), terminal::GetGValue(fg), terminal::GetBValue(fg)));
            // The y given to drawText is the baseline, so the ascent is added to the top of the
            // row.
            painter.drawText(0, row * ch + metrics.ascent(), line);
        }
        // Painting is finished before the image is read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        ++frame;
    }
    // Frames over wall time; the name must match the one the reporter in main is built with.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDrawText)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which chooses the platform plugin as it is built. The
    // view is a widget, so a QApplication is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("fps");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The two figures are read only when a ratio exists; without one nothing is printed.
    if (const auto ratio = reporter.ratio("BM_ViewRepaint", "BM_PlainDrawText"))
        std::printf("terminal view repaint of %ux%u changed cells, medians of five: %.1f fps, %.2fx plain QPainter::drawText (%.1f fps)\n",
                    unsigned(kCols), unsigned(kRows), *reporter.figure("BM_ViewRepaint"), *ratio,
                    *reporter.figure("BM_PlainDrawText"));
    return 0;
}
