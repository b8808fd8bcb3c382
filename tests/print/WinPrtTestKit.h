// The Windows printer renderer under test: a scripted program around it, an output that keeps
// each finished PDF, and a job run from start to stop over a byte stream.
#pragma once

#include "PdfJob.h"
#include "print/winprt/CWinPrt.h"
#include "support/LibraryBoxes.h"

#include <QPrinter>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace printtest {

class FakeWinPrtShell : public print::winprt::WinPrtShell {
public:
    std::optional<bool> landscape = false;
    int answer = msgbox::kIdNo;
    bool canceled = false, supported = true;
    std::vector<std::string> boxes, warnings;
    std::function<void()> onPump;

    std::optional<bool> selectionLandscape() override { return landscape; }
    int messageBox(const std::string &text, unsigned) override
    {
        boxes.push_back(text);
        return answer;
    }
    void peekAndPump() override
    {
        if (onPump)
            onPump();
    }
    bool printCommandsSupported(const std::string &) override { return supported; }
    void warnUnsupported(const std::string &title, const std::string &detail, int version, int newest) override
    {
        warnings.push_back(title + ": " + detail + " v" + std::to_string(version) + "/" + std::to_string(newest));
    }
    void trace(const std::string &, bool) override {}
    QDateTime now() override { return clock; }
    std::vector<std::string> fieldVariables() override { return variables; }
    void setWaitCursor(bool) override {}
    std::optional<std::filesystem::path> fetchHostFile(const std::string &hostName,
                                                       std::span<const uint8_t, print::winprt::kHostFileInfoSize>,
                                                       uint16_t fetchFlags, std::string &why) override
    {
        fetched.push_back(fetchFlags);
        if (fetch)
            return fetch(hostName, fetchFlags, why);
        const auto it = hostFiles.find(hostName);
        if (it == hostFiles.end())
            why = "the host file " + hostName + " is not available";
        return it == hostFiles.end() ? std::nullopt : std::optional(it->second);
    }
    // The flags of every fetch; a fetch of the test's own instead of the map.
    std::vector<uint16_t> fetched;
    std::function<std::optional<std::filesystem::path>(const std::string &, uint16_t, std::string &)> fetch;
    void showProgressTitle(const std::optional<std::string> &title) override { titles.push_back(title); }
    std::map<std::string, std::filesystem::path> hostFiles;
    std::vector<std::optional<std::string>> titles;
    QDateTime clock{QDate(2026, 3, 4), QTime(13, 5, 9)};
    std::vector<std::string> variables;
};

// A4 with the margins Qt's printing gives a page by default.
inline QPageLayout DefaultA4Layout()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printer.pageLayout();
}

class KeptOutput : public print::winprt::PrinterOutput {
public:
    std::string keepAs;
    std::vector<std::string> delivered; // document names
    std::vector<std::filesystem::path> seen; // the temporary files handed over
    QPageLayout layout = DefaultA4Layout();
    // The page of a real queue instead of the layout above.
    print::winprt::PrinterOutput *pagesFrom = nullptr;

    std::optional<print::winprt::PrinterPage> pageOf(const std::string &printer) override
    {
        if (pagesFrom)
            return pagesFrom->pageOf(printer);
        if (printer == "missing")
            return std::nullopt;
        return print::winprt::PrinterPage{layout, 300};
    }
    bool deliver(const std::filesystem::path &pdf, const std::string &, const std::string &docName,
                 std::string &) override
    {
        seen.push_back(pdf);
        delivered.push_back(docName);
        std::filesystem::copy_file(pdf, keepAs, std::filesystem::copy_options::overwrite_existing);
        return true;
    }
};

// An escape-data block as a host program writes it: the marker, the command set's version, the
// command, the data's 32-bit length, the check word that makes the six words' exclusive or 0,
// then the data; all little-endian.
inline std::string EscDataBlock(uint16_t command, std::span<const uint8_t> data, uint16_t version = 100)
{
    const uint32_t length = uint32_t(data.size());
    const uint16_t words[] = {0xFDFD, version, command, uint16_t(length), uint16_t(length >> 16)};
    std::string block;
    uint16_t check = 0;
    for (const uint16_t w : words) {
        block += char(w & 0xFF);
        block += char(w >> 8);
        check ^= w;
    }
    block += char(check & 0xFF);
    block += char(check >> 8);
    block.append(data.begin(), data.end());
    return block;
}

// The commands that add a print rectangle (window, page, x, y, width, height, unit word) and
// make one current (window, two unused bytes, mode).
inline constexpr uint16_t kPrtWindow = 5, kPrtSelectArea = 15;

// Argument blocks, little-endian.
struct Args {
    std::vector<uint8_t> bytes;
    Args &u16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    Args &u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Args &text(std::string_view s, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    std::string block(uint16_t command) const { return EscDataBlock(command, bytes); }
};

inline std::span<const uint8_t> bytesOf(std::string_view s)
{
    return std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

// A job over the stream from start to stop; the PDF it printed, or none.
struct WinPrtJob {
    // Qt's printing needs the application before the output's page is made.
    struct GuiFirst {
        GuiFirst() { fmttest::ensureGuiApplication(); }
    } gui;
    FakeWinPrtShell shell;
    KeptOutput output;
    print::winprt::PrinterConfig config;
    std::function<void(print::winprt::CWinPrt &)> during;

    explicit WinPrtJob(const std::string &name)
    {
        output.keepAs = fmttest::outputPath(name);
        std::filesystem::remove(output.keepAs);
    }
    bool run(std::string_view stream, bool ok = true)
    {
        print::winprt::CWinPrt prt(shell, output);
        prt.SetSpoolerCancel(&shell.canceled);
        if (!prt.StartPrtJob(&config, "QWSp0001", 0, true))
            return false;
        prt.SetJobBytesLeft(stream.size());
        prt.PrintData(bytesOf(stream), true);
        if (during)
            during(prt);
        return prt.StopPrtJob(ok);
    }
    bool printed() const { return !output.delivered.empty(); }
    const std::string &pdf() const { return output.keepAs; }
};

} // namespace printtest
