// What the FTX engine needs of the window that runs it (the transfer progress dialog, or a
// quiet stand-in for transfers the host starts without one): the list's options word, the
// cancel state, status texts, progress, and the user's answers to the engine's questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// The options word of a transfer list.
namespace opt {
inline constexpr uint16_t kReplace = 0x0001, kSkip = 0x0002, kStopOnExisting = 0x0004, kMove = 0x0008,
                          kResume = 0x0010, kQuery = 0x0080, kNewerOnly = 0x0100, kSkipEqual = 0x0200,
                          kQuiet = 0x0400, kCancelRest = 0x8000;
}

// The progress notices of one file (position and delta in bytes).
enum class XferNotice { Progress, ProgressWait, Count, TotalSize, AddTotal };

enum class ReplaceAnswer { Replace, Skip, Resume, Cancel };

struct FileFacts {
    std::string name;
    uint64_t size = 0;
    int64_t date = 0; // seconds since 1970
};

class TransferOwner {
public:
    virtual ~TransferOwner() = default;

    virtual uint16_t &optionsWord() = 0;
    virtual bool IsCanceled() const = 0;
    virtual void SetCanceled() = 0;
    virtual void ResetCancel() = 0;
    // A status text by number; 0 clears it.
    virtual void SetStatusText(int text) { (void)text; }
    virtual void notify(XferNotice notice, uint64_t a, uint64_t b) { (void)notice, (void)a, (void)b; }

    // A Yes/No question of the transfer diagnostics, which answers Yes by itself after a moment
    // (true: Yes); a transfer without a person to ask takes that answer.
    virtual bool AskDiagnostic(const std::string &question)
    {
        (void)question;
        return true;
    }
    // Retry or Cancel (true: Retry).
    virtual bool AskRetry(const std::string &text) = 0;
    // After a cancel: true removes the partial target, false keeps it.
    virtual bool AskRemovePartial(const std::string &text) = 0;
    virtual ReplaceAnswer AskReplace(const FileFacts &source, const FileFacts &target, bool offerResume,
                                     bool lastFile) = 0;
    // A failed file's message; offerNoPrompt adds the "do not show again" box. True when ticked.
    virtual bool ShowError(const std::string &text, bool offerNoPrompt) = 0;
    // The box over a wait for the host (its title and lines), until CloseWaitBox; its Cancel
    // ends the wait (WaitBoxCanceled).
    virtual void ShowWaitBox(const std::string &title, const std::vector<std::string> &lines)
    {
        (void)title, (void)lines;
    }
    virtual bool WaitBoxCanceled() const { return false; }
    // The seconds the wait under the box has left.
    virtual void WaitBoxCountDown(unsigned secondsLeft) { (void)secondsLeft; }
    virtual void CloseWaitBox() {}
};

// The owner of a transfer that runs without a dialog: its answers are the options word's, it
// never waits for a person, and a question that needs one ends the transfer.
class QuietTransferOwner : public TransferOwner {
public:
    explicit QuietTransferOwner(uint16_t options) : m_options(options) {}
    uint16_t &optionsWord() override { return m_options; }
    bool IsCanceled() const override { return m_canceled; }
    void SetCanceled() override { m_canceled = true; }
    void ResetCancel() override { m_canceled = false; }
    bool AskRetry(const std::string &text) override { return (void)(lastQuestion = text), false; }
    bool AskRemovePartial(const std::string &text) override { return (void)(lastQuestion = text), true; }
    ReplaceAnswer AskReplace(const FileFacts &, const FileFacts &, bool, bool) override
    {
        return m_options & opt::kReplace ? ReplaceAnswer::Replace : ReplaceAnswer::Skip;
    }
    bool ShowError(const std::string &text, bool) override { return (void)(lastError = text), false; }

    std::string lastQuestion, lastError;

private:
    uint16_t m_options;
    bool m_canceled = false;
};

} // namespace transfer
