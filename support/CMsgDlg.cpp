// The message and progress box; see CMsgDlg.h.
#include "support/CMsgDlg.h"

#include "platform/messagequeue.h"
#include "support/AppLogo.h"
#include "support/AppName.h"
#include "support/AuxFormat.h"
#include "support/CallerWindow.h"
#include "support/CurrentResources.h"
#include "support/DialogStrings.h"
#include "support/MsgBoxes.h"
#include "support/MsgDlgTemplates.h"
#include "support/ProgressTexts.h"
#include "support/TickSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using support::dialogs::fill;

constexpr unsigned kPrintLarge = 1003, kPrintSmall = 30737, kGenericMessage = 158;
constexpr int kLineWidth = 380;

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

CMsgDlg::CMsgDlg(unsigned templateId, const char *title, const char *const *texts, bool cancel, bool forced,
                 unsigned /*iconId: no icon resources here*/, int *cancelFlag, CMsgDlg **back, QWidget *parent,
                 const char *appName, bool show, bool hideButton, platform::TargetId notifyTarget,
                 platform::MessageId notifyMsg)
    : QDialog(parent),
      m_bPrintBox(templateId == kPrintLarge || templateId == kPrintSmall),
      m_pCancelFlag(cancelFlag),
      m_ppBack(back),
      m_notifyTarget(notifyTarget),
      m_nNotifyMsg(notifyMsg)
{
    if (m_pCancelFlag)
        *m_pCancelFlag = 0;
    // The caller's pointer names the box from its first moment, silent or not, so that the
    // caller can tell whether a box is open and close it.
    if (m_ppBack)
        *m_ppBack = this;
    m_bEnabled = forced || m_bMsgsEnabled;
    if (!m_bEnabled)
        return;

    const support::Module module = m_bDLLResource ? support::Module::Support : support::CurrentResources();
    const MsgDlgTemplate *layout = FindMsgDlgTemplate(module, templateId);
    // The library's templates serve a program that carries none of that number.
    if (!layout)
        layout = FindMsgDlgTemplate(support::Module::Support, templateId);
    Set_LOGO_ZOrder(LogoZOrder::NoTopMost);
    if (!layout) {
        DLL_ResNotFound_ErrorMsgBox(support::dialogs::kDialogNotFound, templateId, 0);
        return;
    }
    build(*layout);
    m_bWindow = true;
    setModal(false);
    connect(&m_clock, &QTimer::timeout, this, [this] { OnTimer(kClockTimer); });

    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (cancel)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
    setWindowFlags(flags);
    if (cancel)
        setWindowIcon(QApplication::windowIcon());
    if (QWidget *cancelButton = Control(kCancelButton))
        cancelButton->setVisible(cancel);

    m_pProgress = bar(kFirstBar);
    m_pAnimate = bar(kSecondBar);
    m_strTitle = caption(appName, title, *layout);
    setWindowTitle(qs(m_strTitle));

    ShowMsgs(texts);
    SetProgressCtrl(0);
    SetLevel(1);
    if (QWidget *hide = Control(kHideButton))
        hide->setEnabled(hideButton);
    if (templateId == kGenericMessage)
        Adjust_GenMsgDlg_Size();
    adjustSize();
    setVisible(show);
    if (show)
        Set_LOGO_ZOrder(this);
}

CMsgDlg::~CMsgDlg()
{
    KillTimer();
    m_contexts.clear();
    StopAnimate();
    if (m_ppBack && *m_ppBack == this)
        *m_ppBack = nullptr;
    if (IsEnabled()) {
        if (QWidget *main = support::CallerMainWindow())
            main->setEnabled(true);
        hide();
    }
}

void CMsgDlg::build(const MsgDlgTemplate &layout)
{
    auto *outer = new QVBoxLayout(this);
    // The box follows its texts, as the generic box sizes itself to its message.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    QVBoxLayout *lines = outer;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    if (layout.compact) {
        QFont small = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        small.setPointSizeF(small.pointSizeF() * 0.85);
        setFont(small);
    }
    for (const MsgDlgControl &c : layout.controls) {
        QWidget *w = nullptr;
        switch (c.kind) {
        case MsgCtl::Line:
        case MsgCtl::CentredLine: {
            auto *label = new QLabel(qs(c.text));
            label->setWordWrap(true);
            label->setMinimumWidth(kLineWidth);
            label->setTextFormat(Qt::PlainText);
            if (c.kind == MsgCtl::CentredLine)
                label->setAlignment(Qt::AlignCenter);
            lines->addWidget(w = label);
            break;
        }
        case MsgCtl::Bar:
        case MsgCtl::Animation: {
            auto *progress = new QProgressBar;
            progress->setRange(0, 100);
            progress->setValue(0);
            progress->setTextVisible(c.kind == MsgCtl::Bar);
            if (c.kind == MsgCtl::Animation)
                progress->setMaximumHeight(12);
            lines->addWidget(w = progress);
            break;
        }
        case MsgCtl::Button: {
            auto *button = new QPushButton(qs(c.text));
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                switch (id) {
                case kCancelButton: OnCancel(); break;
                case kContinueButton: OnContinue(); break;
                case kMaxButton: OnMax(); break;
                case kHideButton: OnHide(); break;
                default: ButtonClicked(id); break;
                }
            });
            button->setAutoDefault(false);
            buttons->addWidget(w = button);
            break;
        }
        case MsgCtl::GroupBox: {
            auto *group = new QGroupBox(qs(c.text));
            lines = new QVBoxLayout(group);
            outer->addWidget(w = group);
            break;
        }
        case MsgCtl::Separator: {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            outer->addWidget(w = line);
            break;
        }
        }
        if (c.id >= 0)
            m_controls[c.id] = w;
    }
    buttons->addStretch();
    outer->addLayout(buttons);
}

std::string CMsgDlg::caption(const char *appName, const char *title, const MsgDlgTemplate &layout) const
{
    std::string head = appName ? std::string(appName) : support::callerAppName();
    if (QWidget *main = support::CallerMainWindow())
        head += ": " + main->windowTitle().toStdString();
    if (const size_t dash = head.find(" - "); dash != std::string::npos && dash > 0)
        head.resize(dash);
    const std::string tail = title && *title ? std::string(title) : std::string(layout.caption);
    return head + "  -  " + tail;
}

QWidget *CMsgDlg::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : nullptr;
}

QProgressBar *CMsgDlg::bar(int id) const
{
    return dynamic_cast<QProgressBar *>(Control(id));
}

void CMsgDlg::SetCancelFlag(int *flag)
{
    m_pCancelFlag = flag;
    if (flag)
        *flag = 0;
}

void CMsgDlg::ResetCancelFlag()
{
    m_bCanceled = false;
    m_pCancelFlag = nullptr;
    CancelEnable(true);
}

void CMsgDlg::CancelEnable(bool enable)
{
    if (!IsEnabled())
        return;
    if (QWidget *button = Control(kCancelButton)) {
        button->show();
        button->setEnabled(enable);
    }
}

void CMsgDlg::ContinueEnable(bool enable)
{
    if (!IsEnabled())
        return;
    if (QWidget *button = Control(kContinueButton)) {
        button->show();
        button->setEnabled(enable);
    }
}

void CMsgDlg::DisableButton(unsigned command)
{
    if (!IsEnabled() || !IsSysCommandEnabled(command))
        return;
    m_disabledCommands.push_back(command & ~0xFu);
    const bool visible = isVisible();
    if ((command & ~0xFu) == kScClose)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    else if ((command & ~0xFu) == kScMaximize)
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    else if ((command & ~0xFu) == kScMinimize)
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setVisible(visible); // changing the flags hides a window
}

bool CMsgDlg::IsSysCommandEnabled(unsigned command) const
{
    return std::find(m_disabledCommands.begin(), m_disabledCommands.end(), command & ~0xFu) ==
           m_disabledCommands.end();
}

void CMsgDlg::DispMsg(std::string_view text, int line)
{
    BaseDispMsg(text, kLine0 + line);
}

void CMsgDlg::BaseDispMsg(std::string_view text, int controlId)
{
    if (!IsEnabled())
        return;
    if (QWidget *w = Control(controlId)) {
        if (auto *label = dynamic_cast<QLabel *>(w))
            label->setText(qs(text));
        else if (auto *button = dynamic_cast<QPushButton *>(w))
            button->setText(qs(text));
        else if (auto *group = dynamic_cast<QGroupBox *>(w))
            group->setTitle(qs(text));
    }
}

void CMsgDlg::ShowMsgs(const char *const *texts)
{
    for (int i = 0; texts && texts[i]; ++i)
        DispMsg(texts[i], i);
}

const char *CMsgDlg::GetMsg(std::string &out, int line) const
{
    out.clear();
    if (IsEnabled())
        if (auto *label = dynamic_cast<QLabel *>(Control(kLine0 + line)))
            out = label->text().toStdString();
    return out.c_str();
}

void CMsgDlg::GenericDispMsg(std::string_view text)
{
    if (IsEnabled())
        DispMsg(support::progress::SpreadLines(text), 0);
}

void CMsgDlg::SetPage(unsigned page)
{
    BaseDispMsg(fill(support::dialogs::text(support::dialogs::kPage), {std::to_string(page)}), kPageText);
}

void CMsgDlg::SetPos(unsigned percent)
{
    QProgressBar *target = m_nLevels > 1 ? bar(kSecondBar) : bar(kFirstBar);
    if (!target)
        return;
    target->setValue(int(std::min(percent, 100u)));
    m_pProgress = target;
}

void CMsgDlg::SetProgressCtrl(int level)
{
    m_pCurProgress = IsEnabled() ? bar(level > 1 ? kSecondBar : kFirstBar) : nullptr;
}

void CMsgDlg::SetLevel(int levels)
{
    m_nLevels = std::max(levels, 1);
    if (!IsEnabled())
        return;
    auto *levelText = dynamic_cast<QLabel *>(Control(kLevelText));
    if (!levelText)
        return;
    levelText->setText(qs(fill(support::dialogs::text(support::dialogs::kLevel), {std::to_string(m_nLevels)})));
    const bool several = m_nLevels > 1;
    for (int id : {kSecondBar, kLevelText})
        if (QWidget *w = Control(id))
            w->setEnabled(several);
    if (QWidget *partial = Control(kLine0 + 4))
        partial->setVisible(several);
    if (!several && m_pProgress)
        m_pProgress->setValue(0);
}

void CMsgDlg::SetLevelProgress(int position, int level)
{
    if (!IsEnabled())
        return;
    if (QProgressBar *b = bar(level > 1 ? kSecondBar : kFirstBar))
        b->setValue(position);
}

int CMsgDlg::GetLevelProgress(int level) const
{
    if (!IsEnabled())
        return 0;
    const QProgressBar *b = bar(level > 1 ? kSecondBar : kFirstBar);
    return b ? b->value() : 0;
}

void CMsgDlg::IncrProgressContext(int n)
{
    if (!IsEnabled())
        return;
    if (n > 0) {
        CMsgContext saved;
        for (int i = 0; i < 5; ++i)
            GetMsg(saved.lines[size_t(i)], i);
        saved.firstBar = GetLevelProgress(1);
        saved.secondBar = GetLevelProgress(2);
        m_contexts.push_back(std::move(saved));
    }
    IncrLevel(n);
    if (n < 0 && !m_contexts.empty()) {
        const CMsgContext saved = std::move(m_contexts.back());
        m_contexts.pop_back();
        for (int i = 0; i < 5; ++i)
            DispMsg(saved.lines[size_t(i)], i);
        SetLevelProgress(saved.firstBar, 1);
        SetLevelProgress(saved.secondBar, 2);
    }
}

bool CMsgDlg::SkipReport(std::optional<uint64_t> *tick)
{
    if (!tick)
        return true;
    const uint64_t now = support::TickCount();
    if (*tick && now - **tick < 1000)
        return true;
    *tick = now;
    return false;
}

void CMsgDlg::ReportProgress(uint64_t done, uint64_t all)
{
    if (!IsEnabled() || (SkipReport(&m_dwLastReport) && done != all))
        return;
    std::string line = FormatSize("bytes", done, 0, true);
    if (all != 0) {
        const unsigned percent = support::progress::Percent(done, all);
        SetPos(percent);
        if (isMinimized()) {
            setWindowTitle(QString("%1 %").arg(percent));
        } else {
            setWindowTitle(qs(m_strTitle));
            line += " (" + std::to_string(percent) + " %)";
        }
    }
    DispMsg(line, 2);
}

void CMsgDlg::Time2Go(uint64_t start, uint64_t all, uint64_t done, bool rate)
{
    if (!IsEnabled() || all == 0 || (SkipReport(&m_dwLastTime2Go) && done != all))
        return;
    const uint64_t now = support::TickCount();
    const uint64_t elapsed = now > start ? (now - start) / 1000 : 0;
    if (const auto line = support::progress::TimeToGo(elapsed, all, done, rate && !m_bPrintBox))
        DispMsg(*line, m_nLevels > 1 ? 4 : 3);
}

void CMsgDlg::CountDown(unsigned seconds)
{
    DispMsg(support::dialogs::text(support::dialogs::kCountdown) + " " + std::to_string(seconds), 1);
}

void CMsgDlg::SetTimer(int controlId, uint32_t spanMs)
{
    if (m_clock.isActive())
        return;
    m_dwTimerStart = support::TickCount();
    m_nTimerCtrl = controlId;
    m_dwTimerSpan = spanMs;
    m_clock.start(1000);
    OnTimer(kClockTimer); // the start value at once, not a second later
}

void CMsgDlg::KillTimer()
{
    m_clock.stop();
}

void CMsgDlg::OnTimer(unsigned timerId)
{
    if (timerId != kClockTimer || !m_clock.isActive() || !Control(m_nTimerCtrl))
        return;
    const uint64_t now = support::TickCount();
    const uint64_t elapsed = now >= m_dwTimerStart ? now - m_dwTimerStart : 0;
    BaseDispMsg(support::progress::ClockText(elapsed, m_dwTimerSpan), m_nTimerCtrl);
}

void CMsgDlg::SetLockTimer(bool on)
{
    if (!IsEnabled())
        return;
    auto *button = dynamic_cast<QPushButton *>(Control(kLockButton));
    if (!button)
        return;
    if (on) {
        m_strLockCaption = button->text().toStdString();
        button->setText(qs(support::dialogs::text(support::dialogs::kLockTime, support::CurrentResources())));
    } else if (m_strLockCaption) {
        button->setText(qs(*m_strLockCaption));
        m_strLockCaption.reset();
    }
}

void CMsgDlg::Animate(unsigned /*aviId*/)
{
    if (IsEnabled() && m_pAnimate)
        m_pAnimate->setRange(0, 0);
}

void CMsgDlg::Animate(const char * /*aviName*/)
{
    Animate(0u);
}

void CMsgDlg::StopAnimate()
{
    if (IsEnabled() && m_pAnimate && m_pAnimate->maximum() == 0)
        m_pAnimate->setRange(0, 100);
}

QIcon CMsgDlg::SetIcon(const QIcon &icon, bool /*big: one icon serves both sizes*/)
{
    QIcon previous = windowIcon();
    setWindowIcon(icon);
    return previous;
}

bool CMsgDlg::SizeRequired4Msg(QSize &size, const QRect &rect, std::string_view text, QWidget *control,
                               int maxWidth)
{
    size = QSize(0, 0);
    if (!control)
        return false;
    const QFontMetrics metrics(control->font());
    const int width = std::min(metrics.horizontalAdvance(qs(text)), maxWidth);
    const QRect box(rect.left(), rect.top(), width, 1);
    const QRect needed = metrics.boundingRect(box, Qt::TextWordWrap | Qt::TextExpandTabs, qs(text));
    size = QSize(needed.width() - rect.width(), needed.height() - rect.height());
    return true;
}

QSize CMsgDlg::Offset4Msg(QSize &size, QWidget *control, int maxWidth)
{
    size = QSize(0, 0);
    if (!control)
        return size;
    const QRect client = control->rect();
    const auto *label = dynamic_cast<QLabel *>(control);
    const std::string text = label ? label->text().toStdString() : std::string();
    if (text.empty())
        size = QSize(-client.width(), -client.height());
    else
        SizeRequired4Msg(size, client, text, control, maxWidth);
    return size;
}

void CMsgDlg::Adjust_GenMsgDlg_Size()
{
    if (!IsEnabled())
        return;
    // The layout does the growing and moving; the lines only need their widest wrap.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int half = screen ? screen->geometry().width() / 2 : 320;
    for (int line : {0, 1})
        if (QWidget *w = Control(kLine0 + line))
            w->setMaximumWidth(std::max(half, kLineWidth));
    for (auto &[id, w] : m_controls)
        if (auto *group = dynamic_cast<QGroupBox *>(w))
            group->setTitle(QString());
    adjustSize();
}

int CMsgDlg::ButtonClicked(int id)
{
    bool *once = id == kCancelButton ? &m_bCanceled : id == kContinueButton ? &m_bContinued : nullptr;
    if (once) {
        if (*once) {
            hide(); // the end of a modeless box
            return 0;
        }
        *once = true;
        return id;
    }
    if (id == kMaxButton)
        m_bMax = true;
    return 0;
}

void CMsgDlg::OnCancel()
{
    ButtonClicked(kCancelButton);
    CancelEnable(false);
    ContinueEnable(false);
    if (m_pCancelFlag)
        *m_pCancelFlag = 1;
    if (m_hInternet) {
        const auto close = std::move(m_hInternet);
        m_hInternet = nullptr;
        close();
    }
    if (m_notifyTarget && m_nNotifyMsg)
        platform::postMessage(m_notifyTarget, m_nNotifyMsg, platform::WParam(this), 0);
}

void CMsgDlg::OnContinue()
{
    ButtonClicked(kContinueButton);
    CancelEnable(false);
    ContinueEnable(false);
}

void CMsgDlg::OnMax()
{
    ButtonClicked(kMaxButton);
}

void CMsgDlg::OnHide()
{
    m_bMsgsEnabled = false;
    m_bEnabled = false;
    hide();
}

void CMsgDlg::OnSysCommand(unsigned command)
{
    const unsigned cmd = command & ~0xFu;
    if (!IsSysCommandEnabled(cmd))
        return;
    if (cmd == kScMaximize)
        m_bMax = true;
    else if (cmd == kScClose)
        OnCancel();
    else if (cmd == kScMinimize)
        m_bMin = true;
}

void CMsgDlg::reject()
{
    OnCancel();
}

void CMsgDlg::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the box hides itself on the second cancel
    OnSysCommand(kScClose);
}

void CMsgDlg::changeEvent(QEvent *event)
{
    // The box asks its owner for another form instead of changing its own.
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMaximized) {
            OnSysCommand(kScMaximize);
            setWindowState(windowState() & ~Qt::WindowMaximized);
        } else if (windowState() & Qt::WindowMinimized) {
            OnSysCommand(kScMinimize);
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
    }
    QDialog::changeEvent(event);
}
