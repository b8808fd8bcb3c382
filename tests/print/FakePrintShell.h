// A scripted program around the capture and the spooler: settings and profile as the test
// sets them, and a record of what was shown.
#pragma once

#include "print/spool/CPrtSpool.h"
#include "print/spool/PrintShell.h"

#include <functional>
#include <string>
#include <vector>

namespace printtest {

class FakePrintShell : public print::PrintShell {
public:
    bool ignoreJobEnd = false, binaryDriver = true, oldMode = false;
    std::optional<print::PrintProfile> profile = print::PrintProfile{};
    std::string printer;
    std::vector<std::filesystem::path> folders;
    bool statusBox = false;
    std::vector<uint32_t> pagesShown;
    std::vector<std::string> errors, printed;
    std::function<void()> onProgress;
    bool cancelAnswer = true;
    unsigned cancelAsked = 0;

    void reportLastError(const std::string &action, const std::string &name, const std::string &error) override
    {
        errors.push_back(action + " " + name + ": " + error);
    }
    bool ignorePrtJobEnd() const override { return ignoreJobEnd; }
    bool binaryPrtDriver() const override { return binaryDriver; }
    bool oldPrtMode() const override { return oldMode; }
    std::optional<print::PrintProfile> currentProfile() const override { return profile; }
    std::string currentPrinterName() const override { return printer; }
    std::vector<std::filesystem::path> setupFileFolders() const override { return folders; }
    bool hasStatusBox() const override { return statusBox; }
    void openStatusBox() override { statusBox = true; }
    void showPrintStatus(uint32_t page) override { pagesShown.push_back(page); }
    void closeStatusBox() override { statusBox = false; }
    void beginProgress(const std::string &) override {}
    void reportProgress(uint64_t, uint64_t) override
    {
        if (onProgress)
            onProgress();
    }
    void endProgress() override {}
    void notifyPrinted(const std::string &name) override { printed.push_back(name); }
    void showIdleStatus() override {}
    bool confirmCancel(unsigned count) override
    {
        cancelAsked = count;
        return cancelAnswer;
    }
    void showError(const std::string &text) override { errors.push_back(text); }

    bool traceOn = false, debugOn = false, yes = true;
    std::vector<std::string> traces, questions;
    bool tracing() const override { return traceOn; }
    void trace(const std::string &text) override { traces.push_back(text); }
    bool winPrtDebug() const override { return debugOn; }
    bool askYesNo(const std::string &text) override
    {
        questions.push_back(text);
        return yes;
    }
};

// The jobs the spooler still holds (printing, queued, or a capture running), as its question
// before it drops them counts them; 0 when it asks nothing. The question is refused, so
// nothing is dropped.
inline unsigned PendingJobs(print::CPrtSpool &spool, FakePrintShell &shell)
{
    const bool answer = shell.cancelAnswer;
    shell.cancelAnswer = false;
    shell.cancelAsked = 0;
    spool.CancelPendingJobs();
    shell.cancelAnswer = answer;
    return shell.cancelAsked;
}

} // namespace printtest
