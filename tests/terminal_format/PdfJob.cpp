/*
 * Prints text through the font mapper into an A4 PDF and reads the result back with poppler's
 * command line tools. A job is constructed, started, fed with fonts, text and line feeds, and
 * finished; the file is complete for the reading functions after that. Row changes, whether from a
 * line feed or from the mapper's notifications, meet in moveDown, which starts a new page when no
 * row is left. The readers share runTool, which reports a tool's failure to the running test.
 */
#include "PdfJob.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QProcess>
#include <QXmlStreamReader>
#include <filesystem>
#include <gtest/gtest.h>

namespace fmttest {

using namespace terminal;

PdfJob::PdfJob(const std::string &path) : m_writer(QString::fromStdString(path))
{
    m_writer.setResolution(kDpi);
    m_writer.setPageSize(QPageSize(QPageSize::A4));
    m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer.setCreator(QStringLiteral("orvexws"));
    // Begun after resolution, size and margins are set, because the first page takes its layout
    // from them.
    painter.begin(&m_writer);
    mapper.SetClipRect(0, 0, 0, 0, &painter);
}

PdfJob::~PdfJob()
{
    // For a job dropped without finish(). The writer is declared after the painter and so
    // destroyed first; a painter still active would be left on a dead device.
    if (painter.isActive())
        painter.end();
}

void PdfJob::start()
{
    mapper.AdvancePrintRect(1, &painter);
    if (onPage)
        onPage(1);
}

// The height is in tenths of a point: 120 selects 12 points.
void PdfJob::font(const char *face, int tenthsOfPoint, uint16_t style)
{
    LogFont lf;
    lf.face = face;
    lf.height = tenthsOfPoint;
    mapper.SelFont(lf, &painter, true, kUnitTenthPoints, style, 1);
}

void PdfJob::text(std::string_view s)
{
    mapper.OutText(std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size()), &painter);
}

void PdfJob::lineFeed()
{
    // Flushed before moving, so that the line is written on the row it belongs to.
    mapper.FlushLine(true);
    moveDown();
}

// Also called straight from the mapper's next-row and end-of-rectangle notifications, without a
// flush of its own.
void PdfJob::moveDown()
{
    mapper.CarriageReturn();
    int y = 0;
    if (!mapper.NextRow(0, y))
        newPage();
}

void PdfJob::newPage()
{
    // The PDF page has to exist before the mapper sets up its rectangles and onPage draws on it.
    m_writer.newPage();
    const int page = mapper.AdvancePrintRect(1, &painter);
    if (onPage)
        onPage(page);
}

void PdfJob::finish()
{
    // Pending text still needs an active painter, so the flush comes before the end.
    mapper.FlushFormatter(&painter);
    painter.end();
}

std::string PdfLine::text() const
{
    std::string s;
    for (const PdfWord &w : words)
        s += (s.empty() ? "" : " ") + w.text;
    return s;
}

// Does nothing if an application already exists. QGuiApplication keeps references to argc and
// argv, hence the statics, and the object is never deleted.
void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "test_terminal_print";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = qApp ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

std::string outputPath(const std::string &name)
{
    const std::string dir = std::string(ORVEXWS_PRINT_DIR);
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// Returns the tool's standard output. A tool that does not start within 10 seconds gives a test
// failure and an empty string; a nonzero exit code is recorded too, but the output is still
// returned.
std::string runTool(const std::string &program, const std::vector<std::string> &args, const std::string &input)
{
    QProcess p;
    QStringList list;
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    p.start(QString::fromStdString(program), list);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program << " did not start";
        return {};
    }
    if (!input.empty())
        p.write(input.data(), qint64(input.size()));
    // Signals end of input, without which a tool reading standard input would wait on.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << program << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

std::vector<PdfLine> readLines(const std::string &pdf)
{
    const std::string xml = runTool("pdftotext", {"-bbox-layout", pdf, "-"});
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    std::vector<PdfLine> lines;
    int page = 0;
    auto number = [&](const char *name) { return r.attributes().value(QLatin1String(name)).toDouble(); };
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("page")) {
            ++page;
        } else if (r.name() == QLatin1String("line")) {
            lines.push_back({page, number("xMin"), number("yMin"), number("xMax"), number("yMax"), {}});
        } else if (r.name() == QLatin1String("word") && !lines.empty()) {
            // The box is read before readElementText, which moves the reader on to the end tag,
            // where the attributes are gone.
            PdfWord w{page, number("xMin"), number("yMin"), number("xMax"), number("yMax"), {}};
            w.text = r.readElementText().toStdString();
            lines.back().words.push_back(w);
        }
    }
    return lines;
}

int pageCount(const std::string &pdf)
{
    const std::string info = runTool("pdfinfo", {pdf});
    const size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:"; stoi passes over the blanks that follow. Without the
    // label the count is 0.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

std::vector<std::string> fontNames(const std::string &pdf)
{
    const std::string table = runTool("pdffonts", {pdf});
    std::vector<std::string> names;
    size_t pos = 0;
    int row = 0;
    while (pos < table.size()) {
        const size_t end = table.find('\n', pos);
        const std::string line = table.substr(pos, end - pos);
        // The first two rows of the table are the headings and the dashes below them.
        if (row++ >= 2 && !line.empty()) {
            std::string name = line.substr(0, line.find(' '));
            // Subset fonts carry a six-letter tag: "ABCDEF+Name".
            if (name.size() > 7 && name[6] == '+')
                name = name.substr(7);
            names.push_back(name);
        }
        pos = end == std::string::npos ? table.size() : end + 1;
    }
    return names;
}

// -singlefile makes the tool write exactly prefix.png, without a page number, and with smoothing
// off edges keep their plain colours. The image is null if that file cannot be loaded.
QImage renderPage(const std::string &pdf, int page)
{
    const std::string prefix = pdf + "-page" + std::to_string(page);
    runTool("pdftoppm", {"-r", std::to_string(kDpi), "-f", std::to_string(page), "-l", std::to_string(page),
                         "-singlefile", "-png", "-aa", "no", "-aaVector", "no", pdf, prefix});
    return QImage(QString::fromStdString(prefix + ".png"));
}

} // namespace fmttest
