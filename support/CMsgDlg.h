// The modeless message and progress box of every long operation: printing, transfers, file
// copies and comparisons, web-update searches, waits for another instance. The caller makes
// it with new, feeds it texts, progress and times, polls the cancel flag it sets, and deletes
// it. A box that is not forced is silent (no window, every call harmless) while boxes are
// switched off process-wide.
#pragma once

#include "support/QscInetExport.h"

#include "platform/message.h"
#include "support/CMsgContext.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QProgressBar;
struct MsgDlgTemplate;

// System-menu commands (low four bits clear), as the program names them.
inline constexpr unsigned kScMinimize = 0xF020, kScMaximize = 0xF030, kScClose = 0xF060;

class QSC_INET_API CMsgDlg : public QDialog {
public:
    // Control numbers of the templates: message line n is kLine0 + n.
    static constexpr int kLine0 = 1117, kPageText = 1122, kLevelText = 1047, kFirstBar = 1212,
                         kSecondBar = 1213, kHideButton = 1000, kMaxButton = 1001, kLockButton = 1,
                         kCancelButton = 2, kContinueButton = 3;
    static constexpr unsigned kClockTimer = 10;

    // texts: null-ended, shown in lines 0, 1, ...; cancelFlag: set to 0 now and 1 on cancel;
    // back: cleared by the destructor while it still points here; appName: null for the
    // caller's; notifyTarget/notifyMsg: posted (wParam = the box) on cancel.
    CMsgDlg(unsigned templateId, const char *title, const char *const *texts, bool cancel, bool forced,
            unsigned iconId, int *cancelFlag, CMsgDlg **back, QWidget *parent, const char *appName,
            bool show, bool hideButton, platform::TargetId notifyTarget, platform::MessageId notifyMsg);
    ~CMsgDlg() override;

    static void SetDLL_Resources(bool on) { m_bDLLResource = on; }
    static void EnableMsgs(bool on) { m_bMsgsEnabled = on; }
    static bool AreMsgsEnabled() { return m_bMsgsEnabled; }

    bool IsEnabled() const { return m_bWindow && m_bEnabled; }
    // Cancel was pressed (the box's own flag, for callers that pass no cancel flag).
    bool IsCanceled() const { return m_bCanceled; }
    void SetCancelFlag(int *flag);
    void Set_CMsgDlg(CMsgDlg **back) { m_ppBack = back; }
    void ResetCancelFlag();
    void CancelEnable(bool enable);
    void ContinueEnable(bool enable);
    // Greys the system-menu command (kScClose, kScMaximize, kScMinimize).
    void DisableButton(unsigned command);
    bool IsSysCommandEnabled(unsigned command) const;

    void DispMsg(std::string_view text, int line);
    void BaseDispMsg(std::string_view text, int controlId);
    void ShowMsgs(const char *const *texts);
    const char *GetMsg(std::string &out, int line) const;
    void GenericDispMsg(std::string_view text);
    void SetPage(unsigned page);

    void SetPos(unsigned percent);
    void SetProgressCtrl(int level);
    QProgressBar *GetProgressCtrl() const { return m_pCurProgress; }
    void SetLevel(int levels);
    void IncrLevel(int n) { SetLevel(m_nLevels + n); }
    int GetLevel() const { return m_nLevels; }
    void SetLevelProgress(int position, int level);
    int GetLevelProgress(int level) const;
    void IncrProgressContext(int n);

    // done of all bytes; throttled to one update a second except at completion.
    void ReportProgress(uint64_t done, uint64_t all);
    // start: a TickCount() of when the work began.
    void Time2Go(uint64_t start, uint64_t all, uint64_t done, bool rate);
    void CountDown(unsigned seconds);

    // The clock in a control, counting down from spanMs (0: counting up), once a second.
    void SetTimer(int controlId, uint32_t spanMs);
    void KillTimer();
    void SetLockTimer(bool on);

    // There are no AVI clips here: the animation control shows a running busy bar.
    void Animate(unsigned aviId);
    void Animate(const char *aviName);
    void StopAnimate();
    QIcon SetIcon(const QIcon &icon, bool big);

    // The extra width and height the text needs in the control's font beyond rect, wrapped
    // at maxWidth.
    static bool SizeRequired4Msg(QSize &size, const QRect &rect, std::string_view text, QWidget *control,
                                 int maxWidth);
    static QSize Offset4Msg(QSize &size, QWidget *control, int maxWidth);
    void Adjust_GenMsgDlg_Size();

    QWidget *Control(int id) const;

    static inline bool m_bMsgsEnabled = true;
    static inline bool m_bDLLResource = false;

    bool m_bContinued = false;
    bool m_bMax = false;
    bool m_bMin = false;
    // Closes the download session attached to the box; run once on cancel.
    std::function<void()> m_hInternet;

protected:
    virtual void OnCancel();
    virtual void OnContinue();
    virtual void OnMax();
    void OnHide();
    void OnSysCommand(unsigned command);
    void OnTimer(unsigned timerId);
    // False (and the tick renewed) once a second has passed since the tick (or there is none).
    bool SkipReport(std::optional<uint64_t> *tick);
    int ButtonClicked(int id);

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build(const MsgDlgTemplate &layout);
    QProgressBar *bar(int id) const;
    std::string caption(const char *appName, const char *title, const MsgDlgTemplate &layout) const;

    bool m_bEnabled = false;
    bool m_bWindow = false;
    bool m_bPrintBox = false;
    bool m_bCanceled = false;
    std::optional<std::string> m_strLockCaption;
    QProgressBar *m_pProgress = nullptr;
    QProgressBar *m_pAnimate = nullptr;
    QTimer m_clock;
    int m_nTimerCtrl = 0;
    uint64_t m_dwTimerStart = 0;
    uint32_t m_dwTimerSpan = 0;
    std::string m_strTitle;
    int *m_pCancelFlag = nullptr;
    CMsgDlg **m_ppBack = nullptr;
    std::optional<uint64_t> m_dwLastReport;
    std::optional<uint64_t> m_dwLastTime2Go;
    int m_nLevels = 1;
    std::vector<CMsgContext> m_contexts;
    QProgressBar *m_pCurProgress = nullptr;
    platform::TargetId m_notifyTarget = 0;
    platform::MessageId m_nNotifyMsg = 0;
    std::map<int, QWidget *> m_controls;
    std::vector<unsigned> m_disabledCommands;
};
