// Pages per second printed to PDF: a dense 80 x 66 text page and a 4 x 60 table page, laid
// out by the text formatter through the renderer as the print renderer drives it, against
// QTextDocument::print of the same text (plain text, and an HTML table) in the same run.
#include "FigureReporter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>
#include <string>
#include <vector>

#include "terminal/ui/CFontMapper.h"
#include "terminal/ui/FontNames.h"

namespace {

using namespace terminal;
using namespace terminal::ui;

constexpr int kCols = 80, kRows = 66, kTableRows = 60, kTableCols = 4;
// The formatter takes this number as tenths of a point, while peerFont divides it by 10, so both
// sides set 8-point text.
constexpr int kPointTenths = 80; // 8 points: 66 lines fit a Letter page with QTextDocument's margins too

std::vector<std::string> textLines()
{
    std::vector<std::string> lines;
    for (int r = 0; r < kRows; ++r) {
        std::string line;
        // Every ninth column is a space, which breaks the line into words; the others fall in 0x21
        // to 0x7A and add no further blanks or line ends. Row 1, column 2 gives 13 past '!', which
        // is '.'.
        for (int c = 0; c < kCols; ++c)
            line += (c % 9 == 8) ? ' ' : char('!' + (r * 7 + c * 3) % 90);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::vector<std::string>> tableCells()
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < kTableRows; ++r) {
        std::vector<std::string> row;
        // The cell text holds no '|' and no HTML markup characters, so table() can join cells with
        // '|' and the peer can put them into tags unescaped.
        for (int c = 0; c < kTableCols; ++c)
            row.push_back("cell " + std::to_string(r) + "." + std::to_string(c) + " data");
        rows.push_back(row);
    }
    return rows;
}

// Both sides call this before painting starts, so they share one page size and one device unit of
// 1/300 inch.
void setUpWriter(QPdfWriter &writer)
{
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::Letter));
}

// One document of one page through the renderer, moving rows as the print renderer does.
class FormatterPage : public FontMapperOwner {
public:
    // The writer keeps a pointer to the buffer, so the buffer has to be open before the painter
    // begins on the writer. Resolution and page size are also set before begin, since they fix the
    // coordinates the painter works in.
    FormatterPage() : m_writer(&m_buffer)
    {
        m_buffer.open(QIODevice::WriteOnly);
        setUpWriter(m_writer);
        m_painter.begin(&m_writer);
        m_mapper.SetClipRect(0, 0, 0, 0, &m_painter);
        LogFont lf;
        lf.face = "Courier New";
        lf.height = kPointTenths;
        // The height set above is read in tenths of a point here; another unit constant would
        // change the size of the text and no longer match the peer.
        m_mapper.SelFont(lf, &m_painter, true, kUnitTenthPoints, 0, 1);
        m_mapper.SetBkMode(TRANSPARENT);
    }
    void text(std::string_view s)
    {
        m_mapper.OutText(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()), &m_painter);
    }
    // The line's pending output is flushed while the position is still on its row; only then does
    // the position move down.
    void lineFeed()
    {
        m_mapper.FlushLine(true);
        moveDown();
    }
    // Each line gets its own explicit feed, so the rows here are moved by this class and not by
    // the formatter's callbacks.
    void page(const std::vector<std::string> &lines)
    {
        m_mapper.AdvancePrintRect(1, &m_painter);
        for (const std::string &l : lines) {
            text(l);
            lineFeed();
        }
    }
    void table(const std::vector<std::vector<std::string>> &rows)
    {
        // Integer division gives each column a quarter of the page width in device units. With a
        // width of 2400 the columns are 600 apart and the rectangles span 100 to 600, 700 to 1200
        // and so on, leaving a gap of 100 units, a third of an inch, before each.
        const int width = m_writer.width() / kTableCols;
        for (int c = 0; c < kTableCols; ++c)
            m_mapper.AddPrintRect(&m_painter, {c * width + 100, 100, (c + 1) * width, m_writer.height() - 100}, 1 + c,
                                  1, 0, kDefaultRectFlags | kRectTableCell);
        // All four rectangles, numbered from 1, are registered before the first is selected and
        // rows are printed.
        m_mapper.AdvancePrintRect(1, &m_painter);
        m_mapper.GoToPrintRect(1, &m_painter);
        for (const auto &row : rows) {
            // The separator goes in only when something is already joined, so a row reads "cell
            // 0.0 data|cell 0.1 data|..." with none at either end.
            std::string joined;
            for (const std::string &cell : row)
                joined += (joined.empty() ? "" : "|") + cell;
            m_mapper.PrintInRects(&m_painter, joined, '|');
        }
    }
    // Call this once, last: the formatter is flushed while the painter is still active, and ending
    // the painter completes the PDF, so the buffer's size is read after both.
    size_t finish()
    {
        m_mapper.FlushFormatter(&m_painter);
        m_painter.end();
        return size_t(m_buffer.size());
    }
    // The mapper was given this object as its owner, and these overrides let it ask for a row move
    // or hand back text to draw. Text handed back goes through the same OutText call as text from
    // page().
    void OnFormatterNextRow() override { moveDown(); }
    void OnFormatterEndRect() override { moveDown(); }
    void OnFormatterText(std::string_view t) override { text(t); }

private:
    void moveDown()
    {
        m_mapper.CarriageReturn();
        // This value starts at zero on each call and is not read afterwards, so this class keeps
        // no row position of its own.
        int y = 0;
        m_mapper.NextRow(0, y);
    }
    // The order of these members matters: the writer is built on the buffer, and destruction runs
    // in reverse, so painter and writer go before the devices they write to.
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
    CFontMapper m_mapper{this, true, false, false};
};

size_t printDocument(QTextDocument &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer);
    // print() runs its own painter and finishes it before returning, so the buffer holds the
    // complete PDF when its size is taken.
    doc.print(&writer);
    return size_t(buffer.size());
}

QFont peerFont()
{
    LogFont lf;
    lf.face = "Courier New";
    QFont font(installedFamily(lf.face));
    font.setPointSizeF(kPointTenths / 10.0);
    return font;
}

void BM_FormatterTextPage(benchmark::State &state)
{
    const auto lines = textLines();
    // Building the page object, with its writer and font selection, is timed along with the text,
    // just as the peer creates its document and writer in every iteration.
    for (auto _ : state) {
        FormatterPage page;
        page.page(lines);
        benchmark::DoNotOptimize(page.finish());
    }
    // A rate counter divides the iterations by the elapsed time, which UseRealTime makes wall
    // time: 200 pages in 2 seconds give 100. The name must match the one handed to the
    // FigureReporter in main.
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QTextDocumentTextPage(benchmark::State &state)
{
    QString text;
    // The conversion to QString is done once, outside the timing. The newline after the last line
    // gives the document an empty block at the end.
    for (const std::string &l : textLines())
        text += QString::fromLatin1(l.data(), qsizetype(l.size())) + QLatin1Char('\n');
    for (auto _ : state) {
        QTextDocument doc;
        doc.setDefaultFont(peerFont());
        doc.setPlainText(text);
        benchmark::DoNotOptimize(printDocument(doc));
        if (doc.pageCount() != 1)
            state.SkipWithError("the peer's page is not one page");
    }
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FormatterTablePage(benchmark::State &state)
{
    const auto rows = tableCells();
    for (auto _ : state) {
        FormatterPage page;
        page.table(rows);
        benchmark::DoNotOptimize(page.finish());
    }
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QTextDocumentTablePage(benchmark::State &state)
{
    QString html = QStringLiteral("<table width=\"100%\">");
    for (const auto &row : tableCells()) {
        html += QStringLiteral("<tr>");
        for (const std::string &cell : row)
            html += QStringLiteral("<td>") + QString::fromStdString(cell) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // The markup is built once, but parsing it, laying it out and printing it are all timed.
    for (auto _ : state) {
        QTextDocument doc;
        doc.setDefaultFont(peerFont());
        doc.setHtml(html);
        benchmark::DoNotOptimize(printDocument(doc));
        if (doc.pageCount() != 1)
            state.SkipWithError("the peer's page is not one page");
    }
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FormatterTextPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentTextPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormatterTablePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentTablePage)->Unit(benchmark::kMillisecond)->UseRealTime();


void printRatio(const bench::FigureReporter &reporter, const char *what, const char *ours, const char *peer)
{
    // The figures are dereferenced only when a ratio exists; otherwise nothing is printed for this
    // pair.
    if (const auto ratio = reporter.ratio(ours, peer))
        std::printf("%s to PDF, medians of five: %.1f pages/s, %.2fx QTextDocument::print (%.1f pages/s)\n", what,
                    *reporter.figure(ours), *ratio, *reporter.figure(peer));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first;
    // with it the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::InitializeRepeated(argc, argv, 5);
    bench::FigureReporter reporter("pages/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter, "dense 80x66 text page", "BM_FormatterTextPage", "BM_QTextDocumentTextPage");
    printRatio(reporter, "4x60 table page", "BM_FormatterTablePage", "BM_QTextDocumentTablePage");
    return 0;
}
