// The Windows printer renderer: one host print job rendered with fonts, print rectangles and
// commands instead of being sent raw. It owns the job's device context (a private PDF handed
// to the printer when the document ends), a printing font mapper with its text formatter, and
// the job's state: document and page, text attribute and colours. The job's bytes go through
// its print stream (PrintStream), whose text, codes and blocks it draws.
//
// Calling order: construct; StartPrtJob; when it succeeds, feed the job (PrintData);
// StopPrtJob with the result of the feeding; destroy. Main thread only.
#pragma once

#include "print/winprt/CPageAction.h"
#include "print/winprt/EscDataHeader.h"
#include "print/winprt/PrinterConfig.h"
#include "print/winprt/PrinterDC.h"
#include "print/winprt/PrintProgress.h"
#include "print/winprt/PrintStream.h"
#include "print/winprt/WinPrtShell.h"
#include "terminal/ui/CFontMapper.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CMsgDlg;

namespace print::winprt {

// The attribute word of the print stream (also the font mapper's style word).
inline constexpr uint16_t kAttrItalic = 0x01, kAttrBold = 0x02, kAttrUnderline = 0x04, kAttrCompressed = 0x08,
                          kAttrDoubleWidth = 0x10, kAttrDoubleHeight = 0x20, kAttrSecondColour = 0x40,
                          kAttrStrikeOut = 0x80, kAttrSemiCompressed = 0x100;

// Flags of printed files.
inline constexpr uint16_t kFileReflow = 0x01, kFileNoFormFeeds = 0x02, kFileHostCharset = 0x0C00,
                          kFileNoOemConversion = 0x1000, kFileDocument = 0x2000;

// The error code of a failed print command.
inline constexpr int kCommandFailed = 4096;

class CWinPrt : private terminal::ui::FontMapperOwner, private PrintStreamEvents {
public:
    CWinPrt(WinPrtShell &shell, PrinterOutput &output);
    ~CWinPrt() override;
    CWinPrt(const CWinPrt &) = delete;
    CWinPrt &operator=(const CWinPrt &) = delete;

    // ---- Job control.
    // Without config the defaults: no printer name, 80 x 58, colour byte 7.
    void SetConfig(const PrinterConfig *config, bool interactive);
    bool StartPrtJob(const PrinterConfig *config, const std::string &docName, int unused, bool interactive);
    bool StopPrtJob(bool ok);
    bool _StartPrtJob(const PrinterConfig *config, const std::string &docName, int unused, bool interactive);
    bool _StopPrtJob(bool ok);

    // ---- Pages.
    bool StartPage();
    bool EndPage();
    bool NewPage(bool eject);
    bool Down();
    bool DoCR();
    bool EjectPage();
    bool ChangeOrientation(bool landscape);

    // ---- The stream.
    // Prints a chunk of the job; with scan, escape-data blocks in it run as commands.
    bool PrintData(std::span<const uint8_t> data, bool scan);
    // How many bytes of the job are still to come (the whole file at the start), so that a
    // block cannot claim more data than the job holds; unknown by default.
    void SetJobBytesLeft(uint64_t bytes) { m_stream.SetJobBytesLeft(bytes); }
    // Prints a local file: in text mode line by line from line first (count 0 = all), as plain
    // text or, in record mode, as records split at separator into the print rectangles; in
    // binary mode as job data. TRUE when the whole file (or the asked lines) was printed.
    bool PrintFile(const std::filesystem::path &path, bool text, uint16_t flags, unsigned first, unsigned count,
                   bool recordMode, char separator);
    // ---- Progress: the counters, and the progress box of the files being printed, one
    // level per nested file.
    void ProgressInit(uint64_t total);
    void ReportProgress(uint64_t n, bool incremental, bool complete);
    void CreateProgressDialog(unsigned templateId, int level, bool fullForm);
    // The printer test shows its box even while progress boxes are off.
    void ForceProgressDialog(bool on) { m_bForceProgress = on; }
    const ProgressCounters &Progress() const { return m_progress; }
    // The print spooler's cancel of the running job, when a spooler runs it.
    void SetSpoolerCancel(const bool *canceled) { m_pSpoolerCanceled = canceled; }
    // The user's Cancel (the progress dialog's): asks at the next abort check.
    void Cancel() { m_bUserCancel = true; }
    // Made before every byte of a job and between file blocks.
    bool IsAborted();
    // Drawing of the job's own (pictures, frames): a job with output is ended, not aborted.
    void CountOutput(uint64_t count = 1) { m_nOutput += count; }

    // ---- Escape-data commands.
    bool ExecCmd(const EscDataHeader &header, std::span<const uint8_t> data);
    // "Page #%u, Cmd #%u (0x%04x) -> %s" for traces, messages and logs.
    std::string CommandDescription(uint16_t command) const;
    int showError(const std::string &detail, int code, unsigned type);

    // ---- State.
    int LastError() const { return m_nLastError; }
    bool IsPrinting() const { return m_dc.IsPrinting(); }
    QPainter *DC() { return m_dc.painter(); }
    PrinterDC &Device() { return m_dc; }

private:
    // The formatter's notifications.
    void OnFormatterNextRow() override;
    void OnFormatterEndRect() override;
    void OnFormatterText(std::string_view text) override;

    // The stream's events.
    bool OnStreamByte() override;
    void OnStreamByteDone(uint8_t byte) override;
    bool OnStreamRecordOnly(uint8_t byte) override;
    void OnStreamText(std::span<const uint8_t> text) override;
    void OnStreamCode(ControlCode code) override;
    void OnStreamBlock(const EscDataHeader &header, std::span<const uint8_t> data) override;
    void OnStreamRefused(const EscDataHeader &header, bool badCheck) override;

    // Text and the attribute word.
    void PrintChars(std::span<const uint8_t> text);
    bool ChangeAttr(uint16_t attr);
    bool RunCode(ControlCode code);
    bool SetAttrBit(uint16_t bit, bool on);
    void MeasureAgainIfChanged();

    // Command operations: each takes the argument block padded to its minimum size.
    using Operation = bool (CWinPrt::*)(std::span<const uint8_t> data);
    struct CommandSlot {
        const char *name;
        uint32_t minData;
        bool recorded, deferred;
        Operation operation;
    };
    static const std::array<CommandSlot, 30> kCommands;
    bool ChangeFont(std::span<const uint8_t> data);
    bool SetDCA(std::span<const uint8_t> data);
    bool PrtWindow(std::span<const uint8_t> data);
    bool SetFontName(std::span<const uint8_t> data);
    bool SetFontSize(std::span<const uint8_t> data);
    bool SetFontStyle(std::span<const uint8_t> data);
    bool SetFontColor(std::span<const uint8_t> data);
    bool SetFontAlign(std::span<const uint8_t> data);
    bool SetPrtMode(std::span<const uint8_t> data);
    bool PrtSelectArea(std::span<const uint8_t> data);
    bool PrtChangeArea(std::span<const uint8_t> data);
    bool SetRotation(std::span<const uint8_t> data);
    bool SetDfltUnits(std::span<const uint8_t> data);
    bool SetPos(std::span<const uint8_t> data);
    bool PrtLog(std::span<const uint8_t> data);
    bool BarCodes(std::span<const uint8_t> data);
    bool PrintBitmap(std::span<const uint8_t> data);
    bool PrtImage(std::span<const uint8_t> data);
    // An image record, its picture inline or in a host file.
    bool PrintImage(std::span<const uint8_t> record);
    bool PrintHostFileCmd(std::span<const uint8_t> data);
    bool PrtFileRecords(std::span<const uint8_t> data);
    bool PrtRecord(std::span<const uint8_t> data);
    // fetchFlags: the command's flags with their low byte the fetch's conversion mode.
    std::optional<std::filesystem::path> FetchCommandFile(std::span<const uint8_t, kHostFileInfoSize> info,
                                                          std::span<const uint8_t> name, uint16_t fetchFlags);
    bool RecPage(std::span<const uint8_t> data);
    bool InsertField(std::span<const uint8_t> data);
    // PrintFile's progress box: a new level (the box made for the first) showing the file;
    // the box's own line, to show again when the level ends.
    std::string EnterFileProgress(const std::filesystem::path &path, bool recordMode, unsigned first,
                                  unsigned count);
    void LeaveFileProgress(const std::string &line);
    void ShowProgress();
    // The user asked the box for its other form: made again in it.
    void ChangeProgressForm();
    bool PrintBinaryFile(std::FILE *file, uint64_t size);
    bool PrintTextFile(std::FILE *file, uint16_t flags, unsigned first, unsigned count, bool recordMode,
                       char separator);
    void PaintBars(const std::vector<uint8_t> &widths, int modulesPerCell);
    void OpenPage();

    // Page actions.
    bool IsRecording() const;
    bool IsRecordOnly() const;
    void RecordByte(uint8_t byte);
    bool PlayPageActions(int page);
    void SelectFace(terminal::LogFont lf, const std::string &face);
    void FitFontToGrid(int columns, int rows);

    bool SpoolerCanceled() const { return m_pSpoolerCanceled && *m_pSpoolerCanceled; }

    WinPrtShell &m_shell;
    const bool *m_pSpoolerCanceled = nullptr;
    PrinterDC m_dc;
    terminal::ui::CFontMapper m_mapper;

    bool m_bStartPageOnData = false;
    bool m_bSwallowLineFeed = false;
    int m_nPageCount = 0;
    int m_nCurrCol = 0, m_nCurrRow = 0;
    uint16_t m_wCurrAttr = 0;
    std::string m_strPrinterName;
    uint16_t m_columns = 80, m_lines = 58;
    int16_t m_spare = 1;
    uint8_t m_colour = 7;
    bool m_bInteractive = false;
    bool m_bPageOpen = false;
    bool m_bUserCancel = false, m_bCancelConfirmed = false;
    std::string m_strDocName;
    bool m_bInCommand = false;
    bool m_bReplaying = false;
    std::optional<PageCondition> m_pageCondition;
    // In recording order; they outlive the documents of this object.
    std::vector<std::unique_ptr<CPageAction>> m_actions;
    int m_nLastError = 0;
    // Why the running command failed, for the question whether to stop the job.
    std::string m_strCommandError;
    bool m_bAdvancedByLineFeed = false;
    bool m_bAbort = false;
    bool m_bLandscape = false;
    PrintStream m_stream{*this};
    // Characters handed to the font mapper and drawings of the job's own in this document.
    uint64_t m_nOutput = 0;

    ProgressCounters m_progress;
    std::string m_strTitleFormat;
    bool m_bTitleShown = false;
    // The box clears the pointer when it goes.
    CMsgDlg *m_pPrgDlg = nullptr;
    int m_nProgressCancel = 0;
    bool m_bForceProgress = false;
    // Whether message boxes were on before the outermost file's box.
    bool m_bMsgsWereEnabled = true;
};

} // namespace print::winprt
