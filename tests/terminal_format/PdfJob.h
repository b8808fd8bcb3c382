// A print job of the renderer into a PDF file, driven as the print renderer drives it (line
// feeds, a new page when no row is left, table text into the current cell), and poppler's
// tools reading the file back: words with their boxes, page count, fonts and page pictures.
#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <string>
#include <vector>

#include "terminal/ui/CFontMapper.h"

namespace fmttest {

inline constexpr int kDpi = 300;
constexpr double toPoints(int pixels) { return pixels * 72.0 / kDpi; }

class PdfJob : public terminal::ui::FontMapperOwner {
public:
    explicit PdfJob(const std::string &path);
    ~PdfJob() override;

    terminal::ui::CFontMapper mapper{this, true, false, false};
    QPainter painter; // on the writer from construction
    // Begins page 1.
    // Called at the start of each page, after the rectangles began it.
    std::function<void(int page)> onPage;

    void start();
    void font(const char *face, int tenthsOfPoint, uint16_t style = 0);
    void text(std::string_view s);
    void lineFeed();
    void finish();
    int pageWidth() const { return m_writer.width(); }

    void OnFormatterNextRow() override { moveDown(); }
    void OnFormatterEndRect() override { moveDown(); }
    void OnFormatterText(std::string_view t) override { text(t); }

private:
    void moveDown();
    void newPage();
    QPdfWriter m_writer;
};

struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};
struct PdfLine {
    int page;
    double xMin, yMin, xMax, yMax;
    std::vector<PdfWord> words;
    std::string text() const;
};

void ensureGuiApplication();
std::string outputPath(const std::string &name);
// Lines as pdftotext -bbox-layout sees them, in reading order of each page.
std::vector<PdfLine> readLines(const std::string &pdf);
int pageCount(const std::string &pdf);
std::vector<std::string> fontNames(const std::string &pdf);
// Page rendered by pdftoppm at the PDF's own resolution, so a device pixel is a picture pixel.
QImage renderPage(const std::string &pdf, int page);
std::string runTool(const std::string &program, const std::vector<std::string> &args, const std::string &input = {});

} // namespace fmttest
