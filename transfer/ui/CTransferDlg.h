// The FTX progress dialog: runs a transfer list one file at a time (one engine per entry,
// each started by a queued call to itself so the window stays alive between files), shows
// names, counts, bytes, rate and times, asks whether to go on after a failed or canceled
// file, and ends with the list's result.
#pragma once

#include "transfer/CTransferFile.h"
#include "transfer/TransferList.h"
#include "transfer/ui/TransferPrompts.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <memory>

class CMsgDlg;
class QLabel;
class QProgressBar;
class QPushButton;

namespace transfer {

// The session a list runs in.
struct TransferSession {
    FtxLink link;
    std::function<bool()> connected; // the session still exists and is connected
    uint32_t *storedRate = nullptr;  // the profile's measured rate: seeds the display, kept at the end
};

class CTransferDlg final : public QDialog, public TransferOwner {
public:
    enum Display { Normal = 0, CaptionOnly = 1, Hidden = 2 };
    // End codes of the dialog.
    static constexpr int kAllDone = 1, kStopped = 2;

    // total: bytes of the list, 0 to take the first file's size.
    CTransferDlg(TransferSession session, TransferList &list, TranslateMode mode, uint16_t options, int display,
                 uint64_t total, TransferPrompts &prompts, QWidget *parent = nullptr, int32_t hostFile = 0);
    ~CTransferDlg() override;

    uint16_t GetResultCode();
    // The hidden form (and the caption-only one while the main window is minimised) shows its
    // progress title here: the main window's title.
    std::function<void(const QString &)> showTitleElsewhere;

    // TransferOwner
    uint16_t &optionsWord() override { return m_wOptions; }
    bool IsCanceled() const override { return m_bCanceled; }
    void SetCanceled() override;
    void ResetCancel() override;
    void SetStatusText(int text) override;
    void notify(XferNotice notice, uint64_t a, uint64_t b) override;
    bool AskRetry(const std::string &text) override { return m_prompts.askRetry(text); }
    // Goes by itself with Yes after two seconds; the seconds count as the user's.
    bool AskDiagnostic(const std::string &question) override;
    bool AskRemovePartial(const std::string &text) override { return m_prompts.askRemovePartial(text); }
    ReplaceAnswer AskReplace(const FileFacts &source, const FileFacts &target, bool offerResume,
                             bool lastFile) override;
    bool ShowError(const std::string &text, bool offerNoPrompt) override
    {
        return m_prompts.showError(text, offerNoPrompt);
    }
    void ShowWaitBox(const std::string &title, const std::vector<std::string> &lines) override;
    bool WaitBoxCanceled() const override { return m_waitCanceled != 0; }
    void WaitBoxCountDown(unsigned secondsLeft) override;
    void CloseWaitBox() override;


private:
    using Clock = std::chrono::steady_clock;
    void runNext();
    bool askContinue();
    void progress(bool force);
    void reject() override;
    void showElapsed();
    void openProgressBox(QWidget *parent);
    void endWith(int code);
    uint64_t elapsedMs() const;
    QString bytesText() const;

    TransferSession m_session;
    TransferList &m_list;
    TranslateMode m_nTransMode;
    uint16_t m_wOptions;
    int m_nDisplay;
    uint64_t m_nTotal;
    TransferPrompts &m_prompts;
    int32_t m_hHostFile;

    unsigned m_nPromptSeconds = 0;
    bool m_bAskContinue = true;
    int m_nNoPromptCode = 0;
    std::string m_strSrc, m_strDst;
    Clock::time_point m_dwStart = Clock::now(), m_dwLastUpdate{};
    uint32_t m_nBps = 0;
    size_t m_nIndex = 0;
    bool m_bCanceled = false, m_bFailed = false, m_ended = false;
    uint16_t m_wResult = 0;
    QString m_strTitle;
    uint64_t m_nLastElapsed = UINT64_MAX;
    int m_wLastPercent = -1;
    uint64_t m_nSkippedBytes = 0, m_nCanceledBytes = 0, m_nResumedBytes = 0, m_nDone = 0;
    uint64_t m_nFileDone = 0, m_nFileSize = 0;

    QLabel *m_source, *m_target, *m_status, *m_fileNumber, *m_bytes, *m_translation, *m_fileSize, *m_rate,
        *m_timeLeft, *m_elapsed;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    std::unique_ptr<CMsgDlg> m_waitBox;
    // The hidden form's box (a child window): its progress and its Cancel.
    std::unique_ptr<CMsgDlg> m_progressBox;
    int m_waitCanceled = 0;
};

} // namespace transfer
