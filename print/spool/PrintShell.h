// What the capture and the spooler ask of the program around them: settings, the current
// profile and printer, the status and progress boxes, questions and error boxes. The program
// gives the real ones (print/spool/ui); tests give scripted ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace print {

// The current profile's printing values.
struct PrintProfile {
    bool winOnly = false;  // "WIN_ONLY": the job is rendered, not sent raw
    int16_t prtClass = 0;  // "PRTCLASS": selects the printer-setup string
    int lineLength = 0;    // "LL"
    int pageLength = 0;    // "PL"
};

// Reports of the raw printer functions: the failed step, the printer (may be empty) and
// the system's text for the error.
class PrintErrors {
public:
    virtual ~PrintErrors() = default;
    virtual void reportLastError(const std::string &action, const std::string &printer,
                                 const std::string &error) = 0;
    // The trace facility's print lines: whether it writes them, and one line.
    virtual bool tracing() const { return false; }
    virtual void trace(const std::string &) {}
    // "WinPrtDBG": the print debugging's questions are asked.
    virtual bool winPrtDebug() const { return false; }
    // A Yes/No question of the print debugging; true for Yes.
    virtual bool askYesNo(const std::string &) { return false; }
};

class PrintShell : public PrintErrors {
public:
    // Settings of "Frame Info" and "Debug".
    virtual bool ignorePrtJobEnd() const = 0;
    virtual bool binaryPrtDriver() const = 0;
    virtual bool oldPrtMode() const = 0;
    // None without a main frame or without a current profile.
    virtual std::optional<PrintProfile> currentProfile() const = 0;
    // The device name of the application's printer selection.
    virtual std::string currentPrinterName() const = 0;
    // Where "PRTSETUP.CLS" is looked for, first match wins: working folder, program folder.
    virtual std::vector<std::filesystem::path> setupFileFolders() const = 0;

    // The program-wide print status box of a capture.
    virtual bool hasStatusBox() const = 0;
    virtual void openStatusBox() = 0;
    virtual void showPrintStatus(uint32_t page) = 0;
    virtual void closeStatusBox() = 0;

    // The progress box of a running copy; its Cancel calls CPrtSpool::Cancel.
    virtual void beginProgress(const std::string &printer) = 0;
    virtual void reportProgress(uint64_t done, uint64_t size) = 0;
    virtual void endProgress() = 0;

    // The beep and the status-bar notice that a job was printed, and the idle text after it.
    virtual void notifyPrinted(const std::string &printer) = 0;
    virtual void showIdleStatus() = 0;
    // OK/Cancel before pending work is dropped; `count` jobs (at least 1).
    virtual bool confirmCancel(unsigned count) = 0;
    virtual void showError(const std::string &text) = 0;

    // The program gives its trace facility and the print debugging's questions (PrintErrors);
    // with "WinPrtDBG" the spooler also asks before it deletes a job's file.
    bool tracing() const override = 0;
    void trace(const std::string &text) override = 0;
    bool winPrtDebug() const override = 0;
    bool askYesNo(const std::string &text) override = 0;
};

} // namespace print
