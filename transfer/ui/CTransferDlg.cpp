/*
 * Drives a transfer list from a progress form, one file per turn of the event loop. The
 * constructor builds the form and queues runNext, which runs a CTransferFile for the current
 * entry, notes the outcome and queues itself again until the list ends or is stopped. Byte counts
 * come in through notify, and progress turns them into the labels, bar and titles. A cancel only
 * sets flags, which runNext acts on once the engine returns. The result code must be read before
 * the dialog is destroyed, because the destructor closes the socket and empties the caller's list.
 */
#include "transfer/ui/CTransferDlg.h"

#include "transfer/FtxProgress.h"
#include "transfer/FtxStrings.h"
#include "transfer/ui/CConfirmDlg.h"

#include "session/CPacket.h"
#include "session/SessionShell.h"
#include "shell/ui/CGeneralDlg.h"
#include "shell/ui/ContextHelp.h"
#include "support/AuxFormat.h"
#include "support/CMsgDlg.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace transfer {

namespace {

// Sets both the period of the elapsed timer and the least time between two unforced updates in
// progress.
constexpr int kUpdateMs = 1000;
constexpr unsigned kTemplate = 121;
constexpr unsigned kWaitBoxTemplate = 158; // the support library's own
// The support library's small progress box and its icon, for the hidden form.
constexpr unsigned kProgressBoxTemplate = 30737, kProgressBoxIcon = 10002;
// The banner's fill colour.
constexpr QRgb kBannerColour = qRgb(0x65, 0x8D, 0xBE);

// Hours are not wrapped into days: 3725 seconds give 01:02:05 and 360000 give 100:00:00.
QString clock(uint64_t seconds)
{
    return QString::asprintf("%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                             static_cast<unsigned long long>(seconds / 60 % 60),
                             static_cast<unsigned long long>(seconds % 60));
}

QString bytes(uint64_t n) { return QString::fromStdString(FormatSize("bytes", n, 0, true)); }

// A code named here keeps runNext from setting m_bFailed, so the next file starts without the
// question whether to go on.
bool skippedCode(uint16_t error)
{
    return error == ftxerr::kSkipped || error == ftxerr::kNotNewer || error == ftxerr::kEqual;
}

// Its Cancel (the close button) stops the transfer as every request's wait sees it: through
// the program's packet-canceled flag, at once and without a question.
class ProgressBox final : public CMsgDlg {
public:
    using CMsgDlg::CMsgDlg;

protected:
    void OnCancel() override
    {
        CMsgDlg::OnCancel();
        session::packetcanceled = true;
    }
};

// The main window's frame, or the screen's work area when there is no main window to meet.
QRect cornerArea(const QWidget *parent)
{
    // With neither a usable main window nor a screen the rectangle returned is invalid, and
    // openProgressBox then leaves its box where it opened.
    if (parent && !parent->window()->isMinimized())
        return parent->window()->frameGeometry();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CTransferDlg::CTransferDlg(TransferSession session, TransferList &list, TranslateMode mode, uint16_t options,
                           int display, uint64_t total, TransferPrompts &prompts, QWidget *parent, int32_t hostFile)
    : QDialog(parent), m_session(std::move(session)), m_list(list), m_nTransMode(mode), m_wOptions(options),
      m_nDisplay(display), m_nTotal(total), m_prompts(prompts), m_hHostFile(hostFile)
{
    // Without a stored rate the count starts at 0. The destructor writes the rate back only when
    // it is not 0.
    m_nBps = m_session.storedRate ? *m_session.storedRate : 0;
    setWindowTitle(QString::fromStdString(FtxText(txt::kDefaultTitle)));
    // The plain title is kept because progress builds each percentage title from it; adding to the
    // current title would pile the percentages up.
    m_strTitle = windowTitle();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *banner = new QLabel(QString::fromStdString(FtxText(txt::kBannerTitle)), this);
    banner->setObjectName("Banner");
    QFont bannerFont = banner->font();
    bannerFont.setPixelSize(16);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, QColor(kBannerColour));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::Button));
    banner->setPalette(pal);
    banner->setContentsMargins(10, 6, 10, 6);
    outer->addWidget(banner);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    auto label = [&](int id, int row, int column, int span = 1) {
        auto *l = new QLabel(body);
        l->setObjectName(QStringLiteral("ctl%1").arg(id));
        l->setMinimumWidth(120);
        grid->addWidget(l, row, column, 1, span);
        return l;
    };
    grid->addWidget(new QLabel(tr("From:"), body), 0, 0);
    m_source = label(1106, 0, 1, 3);
    grid->addWidget(new QLabel(tr("To:"), body), 1, 0);
    m_target = label(1107, 1, 1, 3);
    m_status = label(1108, 2, 0, 4);
    grid->addWidget(new QLabel(tr("File:"), body), 3, 0);
    m_fileNumber = label(1109, 3, 1);
    grid->addWidget(new QLabel(tr("Size:"), body), 3, 2);
    m_fileSize = label(1056, 3, 3);
    grid->addWidget(new QLabel(tr("Bytes:"), body), 4, 0);
    m_bytes = label(1110, 4, 1);
    grid->addWidget(new QLabel(tr("Rate:"), body), 4, 2);
    m_rate = label(1114, 4, 3);
    grid->addWidget(new QLabel(tr("Elapsed:"), body), 5, 0);
    m_elapsed = label(1117, 5, 1);
    grid->addWidget(new QLabel(tr("Time left:"), body), 5, 2);
    m_timeLeft = label(1116, 5, 3);
    m_translation = label(1111, 6, 0, 2);
    m_progress = new QProgressBar(body);
    m_progress->setObjectName("ctl1154");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 7, 0, 1, 4);
    m_cancel = new QPushButton(tr("Cancel"), body);
    m_cancel->setObjectName("ctl2");
    // Escape and the close button reach the same override of reject, so every way of closing the
    // form by hand asks first.
    connect(m_cancel, &QPushButton::clicked, this, &CTransferDlg::reject);
    grid->addWidget(m_cancel, 8, 3);
    auto *help = new QPushButton(tr("Help"), body);
    help->setObjectName("ctl9");
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this,
            [] { app::ui::WinHelp(app::ui::HelpCommand::Context, app::ui::kDialogHelpBase + kTemplate); });
    grid->addWidget(help, 8, 2);
    outer->addWidget(body);

    // The dialog's corner meets the main window's; the caption-only form shows just the title,
    // the hidden one shows its progress elsewhere.
    if (parent)
        move(parent->window()->geometry().topLeft());
    if (m_nDisplay == CaptionOnly) {
        // As wide as the whole form, and no higher than its caption bar.
        const int width = sizeHint().width();
        // The width was taken before this because hidden widgets no longer count in the layout's
        // size hint.
        body->hide();
        banner->hide();
        setFixedSize(width, 1);
    } else if (m_nDisplay == Hidden) {
        // The dialog still counts as shown, so exec and its event loop run as usual although
        // nothing appears on the screen.
        setAttribute(Qt::WA_DontShowOnScreen);
        openProgressBox(parent);
    }
    // Over a minimised main window only the whole form shows; the others' percentage is in the
    // main window's title.
    if (m_nDisplay != Normal && parent && parent->window()->isMinimized())
        setAttribute(Qt::WA_DontShowOnScreen);

    auto *elapsedTimer = new QTimer(this);
    connect(elapsedTimer, &QTimer::timeout, this, &CTransferDlg::showElapsed);
    elapsedTimer->start(kUpdateMs);
    // Queued, so that the first file starts from the event loop; a direct call would run a whole
    // transfer inside the constructor.
    QMetaObject::invokeMethod(this, &CTransferDlg::runNext, Qt::QueuedConnection);
}

void CTransferDlg::openProgressBox(QWidget *parent)
{
    const std::string title = FtxText(txt::kProgressBoxTitle);
    // A class-wide switch, so it is on only while this box is made and goes off again before any
    // other box is built.
    CMsgDlg::SetDLL_Resources(true);
    // A child of this dialog, so that the dialog's modality leaves it the user's clicks; it is
    // the only window a hidden transfer has, so boxes switched off do not silence it.
    m_progressBox = std::make_unique<ProgressBox>(kProgressBoxTemplate, title.c_str(), nullptr, true, true,
                                                  kProgressBoxIcon, nullptr, nullptr, this, nullptr, false, false,
                                                  0, 0);
    CMsgDlg::SetDLL_Resources(false);
    m_progressBox->DisableButton(kScMaximize);
    // It informs beside the user's work: above the other windows, without taking the keys, in
    // the corner where the main window (or the screen) ends.
    m_progressBox->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_progressBox->setAttribute(Qt::WA_ShowWithoutActivating);
    m_progressBox->show();
    // Placed once shown, when its frame's size is known.
    const QRect area = cornerArea(parent);
    const QRect frame = m_progressBox->frameGeometry();
    // Moves by the distance between the two bottom right corners. With the area ending at (1919,
    // 1039) and the frame at (700, 500), the box shifts by 1219 and 539.
    if (area.isValid())
        m_progressBox->move(m_progressBox->pos() + area.bottomRight() - frame.bottomRight());
}

CTransferDlg::~CTransferDlg()
{
    m_progressBox.reset();
    session::CPacket::CloseSocket();
    // This is the caller's own list, held by reference, so its entries are gone for the caller
    // too.
    m_list.clear();
    // The flag is shared by the whole program; left set, it would cancel requests that come after
    // this transfer.
    session::packetcanceled = false;
    if (m_nBps != 0 && m_session.storedRate)
        *m_session.storedRate = m_nBps;
}

void CTransferDlg::ShowWaitBox(const std::string &title, const std::vector<std::string> &lines)
{
    std::vector<const char *> texts;
    for (const std::string &line : lines)
        texts.push_back(line.c_str());
    // The array carries no count, so the null entry marks its end.
    texts.push_back(nullptr);
    CMsgDlg::SetDLL_Resources(true);
    // The cancel result goes to a member because the box stays open after this call returns. If a
    // wait box is already open, the new one is built before the old one is destroyed.
    m_waitBox = std::make_unique<CMsgDlg>(kWaitBoxTemplate, title.c_str(), texts.data(), true, false, 0,
                                          &m_waitCanceled, nullptr, this, nullptr, true, false, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
}

void CTransferDlg::CloseWaitBox() { m_waitBox.reset(); }

void CTransferDlg::WaitBoxCountDown(unsigned secondsLeft)
{
    if (m_waitBox)
        m_waitBox->CountDown(secondsLeft);
}

bool CTransferDlg::AskDiagnostic(const std::string &question)
{
    constexpr unsigned kQuestionMs = 2000;
    const auto asked = std::chrono::steady_clock::now();
    const bool yes =
        ZAV_TimedMsgBox(question, msgbox::kYesNo | msgbox::kIconQuestion, 0, kQuestionMs) == msgbox::kIdYes;
    // Time spent on the question is counted for the time-left estimate, in whole seconds: 1.9
    // seconds add 1.
    m_nPromptSeconds += unsigned(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - asked).count());
    return yes;
}

// The value from ListResultCode replaces m_wResult, so a second call starts from that value and
// not from the last file's own code.
uint16_t CTransferDlg::GetResultCode() { return m_wResult = ListResultCode(m_wResult, m_bCanceled); }

// Unlike reject, this asks nothing and leaves the Cancel button and the packet-canceled flag
// alone.
void CTransferDlg::SetCanceled() { m_bCanceled = true; }

void CTransferDlg::ResetCancel()
{
    m_status->clear();
    m_bCanceled = false;
    m_cancel->setEnabled(true);
}

void CTransferDlg::SetStatusText(int text) { m_status->setText(text ? QString::fromStdString(FtxText(text)) : QString()); }

ReplaceAnswer CTransferDlg::AskReplace(const FileFacts &source, const FileFacts &target, bool offerResume,
                                       bool lastFile)
{
    // Both prompts are passed as callables and appear only if FtxAskReplace calls them. The prompt
    // seconds go by address, since progress later hands them to FtxSecondsLeft.
    return FtxAskReplace(
        m_wOptions, &m_nPromptSeconds, lastFile, [&] { return m_prompts.askReplace(source, target, offerResume); },
        [&](int text) { return m_prompts.askForAll(FtxText(text)); });
}

void CTransferDlg::endWith(int code)
{
    // Set before done, so that a runNext still in the queue or a late Cancel returns at once.
    m_ended = true;
    done(code);
}

uint64_t CTransferDlg::elapsedMs() const
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_dwStart).count());
}

QString CTransferDlg::bytesText() const
{
    // Skipped and canceled bytes count too, so that files left out do not hold the figure below
    // the total: 300 done, 200 skipped and 100 canceled of 1000 show as 600.
    return QStringLiteral("%1 / %2").arg(bytes(m_nDone + m_nSkippedBytes + m_nCanceledBytes), bytes(m_nTotal));
}

void CTransferDlg::runNext()
{
    if (m_ended)
        return;
    if (m_list.empty()) {
        // An empty list runs no engine that could give a code, so its result is set here.
        m_wResult = 1;
        return endWith(kAllDone);
    }
    if (m_nIndex >= m_list.size())
        return endWith(kAllDone);
    // A cancel or failure is asked about only when another file follows, because the end of the
    // list was tested above. m_strSrc and m_strDst still name the file that stopped, which the
    // question needs.
    if ((m_bCanceled || m_bFailed) && !askContinue())
        return;

    // Reset for each file, so an earlier file's error does not stay as the list's result.
    m_wResult = 0;
    const TransferEntry entry = m_list.entries()[m_nIndex];
    m_translation->setText(QString::fromStdString(FtxText(txt::kTranslationBase + int(m_nTransMode))));
    m_fileNumber->setText(QStringLiteral("%1 / %2").arg(m_nIndex + 1).arg(m_list.size()));
    m_bytes->setText(bytesText());
    m_strSrc = entry.source, m_strDst = entry.target;
    const QFontMetrics fm(m_source->font());
    // Only the labels get shortened text; the members keep the full paths for the engine and the
    // prompts.
    m_source->setText(fm.elidedText(QString::fromStdString(m_strSrc), Qt::ElideMiddle, m_source->width()));
    m_target->setText(fm.elidedText(QString::fromStdString(m_strDst), Qt::ElideMiddle, m_target->width()));
    if (m_progressBox)
        m_progressBox->DispMsg(m_strSrc, 0);
    m_nFileDone = 0, m_bFailed = false, m_nFileSize = 0;
    // The last file's cancel was taken; the next file starts without it.
    session::packetcanceled = false;

    CTransferFile engine(m_session.link, *this, m_strSrc, m_strDst, entry.direction, m_nTransMode,
                         m_nIndex + 1 == m_list.size(), m_hHostFile);
    // An engine lasts for one file, so the no-prompt code is handed in here and read back after
    // the transfer to reach the next one.
    engine.SetNoPromptCode(m_nNoPromptCode);
    const bool ok = engine.Transfer();

    // Tested even after a file that went through: with the session gone the rest of the list
    // cannot go either, so it ends as canceled without a question.
    if (m_session.connected && !m_session.connected()) {
        m_bCanceled = true;
        return endWith(kStopped);
    }
    if (m_wOptions & opt::kCancelRest) {
        m_bCanceled = true;
        return endWith(kStopped);
    }
    if (!ok && !m_bCanceled) {
        // A file skipped by the rules for existing targets is no failure to ask about.
        const bool skipped = skippedCode(engine.error());
        // Called for skipped files as well, because its return value is the result code; the
        // argument is false for a skip and for a quiet transfer.
        m_wResult = engine.ReportError(!skipped && !(m_wOptions & opt::kQuiet));
        if (!skipped) {
            // The part of a failed file that never moved is counted as done, so the percentage can
            // still reach the end: a 1000-byte file failing at 400 adds 600. The comparison keeps
            // the unsigned difference from wrapping.
            m_nDone += m_nFileSize > m_nFileDone ? m_nFileSize - m_nFileDone : 0;
            m_bFailed = true;
        }
        progress(true);
    }
    m_nNoPromptCode = engine.GetNoPromptCode();
    if (m_ended)
        return;
    m_status->clear();
    ++m_nIndex;
    // Going through the queue again lets the form repaint and take clicks between files, and the
    // stack does not grow with the list.
    QMetaObject::invokeMethod(this, &CTransferDlg::runNext, Qt::QueuedConnection);
}

// Returns false only after it has ended the dialog, so the caller just returns. A quiet transfer
// goes on without asking.
bool CTransferDlg::askContinue()
{
    if (!(m_wOptions & opt::kQuiet)) {
        const uint64_t shown = m_nDone + m_nSkippedBytes + m_nCanceledBytes;
        const std::string rest = FormatSize("bytes", m_nTotal > shown ? m_nTotal - shown : 0, 0, true);
        // The index has already moved past the file that stopped: if the second of 5 failed, it is
        // 2 and 3 files are left.
        const std::string files = std::to_string(m_list.size() - m_nIndex);
        const std::string text = FtxFormat(m_bCanceled ? txt::kCanceledGoOn : txt::kFailedGoOn, {m_strSrc, m_strDst}) +
                                 "\n\n" + FtxFormat(m_bCanceled ? txt::kCanceledRest : txt::kFailedRest, {files, rest});
        if (m_bAskContinue) {
            bool stopAsking = false;
            if (!m_prompts.askContinue(text, &stopAsking)) {
                endWith(kStopped);
                return false;
            }
            // Reached only when the user chose to go on; later cancels and failures then pass
            // without this question.
            if (stopAsking)
                m_bAskContinue = false;
        }
    }
    m_cancel->setEnabled(true);
    // Both must be cleared, or the next runNext would ask again; reject also ignores Cancel while
    // m_bCanceled is set.
    m_bCanceled = m_bFailed = false;
    return true;
}

void CTransferDlg::notify(XferNotice notice, uint64_t a, uint64_t b)
{
    switch (notice) {
    case XferNotice::Progress:
        m_nDone += a;
        m_nFileDone += a;
        progress(false);
        break;
    case XferNotice::TotalSize:
        m_nFileSize = a;
        // A total of 0 means none was given, so the first file size reported stands in for it.
        if (m_nTotal == 0)
            m_nTotal = a;
        m_fileSize->setText(bytes(a));
        m_bytes->setText(bytesText());
        break;
    case XferNotice::Count:
        m_nSkippedBytes += a;
        break;
    case XferNotice::ProgressWait:
        // The file's moved bytes leave the done count and b goes to the canceled count. With 700
        // done, 200 of them from this file, and b at 500, done becomes 500 and canceled 500. The
        // minimum keeps the subtraction from going below zero.
        m_nCanceledBytes += b;
        m_nDone -= std::min(m_nDone, m_nFileDone);
        m_nFileDone = 0;
        break;
    case XferNotice::AddTotal:
        // Resumed bytes stay out of the sum shown and only go into the rate calculation.
        m_nResumedBytes += a;
        break;
    }
}

void CTransferDlg::progress(bool force)
{
    const uint64_t shown = m_nSkippedBytes + m_nCanceledBytes + m_nDone;
    const auto now = Clock::now();
    // Updates within a second of the last are dropped unless forced, but reaching the total always
    // gets through, so the final figures are shown.
    if (!force && now - m_dwLastUpdate < std::chrono::milliseconds(kUpdateMs) && shown != m_nTotal)
        return;
    m_dwLastUpdate = now;
    const QString status = QString::fromStdString(
        FtxFormat(txt::kTransferred, {FormatSize("bytes", m_nFileDone, 0, true)}));
    m_status->setText(status);
    m_bytes->setText(bytesText());
    const int percent = FtxPercent(shown, m_nTotal);
    if (percent != m_wLastPercent) {
        m_wLastPercent = percent;
        m_progress->setValue(percent);
        if (m_progressBox)
            m_progressBox->SetPos(unsigned(percent));
    }
    const uint64_t ms = elapsedMs();
    // The clock and rate change once per whole second: after a last value of 2, 2900 ms changes
    // nothing and 3100 ms does.
    if (ms / 1000 != m_nLastElapsed || shown == m_nTotal) {
        m_nLastElapsed = ms / 1000;
        m_elapsed->setText(clock(ms / 1000));
        m_nBps = FtxBitsPerSecond(m_nDone, m_nResumedBytes, ms);
        m_rate->setText(QString::fromStdString(FormatSize("bps", m_nBps, 0, true)));
        // The estimate rests on the percentage, so at 0 the label is left as it is.
        if (percent > 0)
            m_timeLeft->setText(clock(FtxSecondsLeft(ms / 1000, m_nPromptSeconds, percent)));
    }
    // The last percent sign has no digit after it, so arg leaves it in the text: 42 ends the title
    // with "42%".
    const QString title = QStringLiteral("%1%2%").arg(m_strTitle).arg(percent);
    const bool mainMinimised = parentWidget() && parentWidget()->window()->isMinimized();
    // In these two cases no window of the dialog shows a title, so the percentage goes to the
    // callback. Without a callback the hidden form drops it, while the caption-only form sets its
    // own title.
    if ((m_nDisplay == Hidden || (m_nDisplay == CaptionOnly && mainMinimised)) && showTitleElsewhere)
        showTitleElsewhere(title);
    else if (m_nDisplay == CaptionOnly)
        setWindowTitle(title);
}

void CTransferDlg::showElapsed() { m_elapsed->setText(clock(elapsedMs() / 1000)); }

// Does not call the base class, so the dialog stays open while the file winds down; runNext then
// ends the list or asks whether to go on. A second Cancel during that time is ignored.
void CTransferDlg::reject()
{
    if (m_ended || m_bCanceled)
        return;
    if (!m_prompts.confirmCancel(FtxFormat(txt::kConfirmCancel, {m_strSrc, m_strDst})))
        return;
    SetStatusText(txt::kCanceling);
    m_bCanceled = true;
    m_cancel->setEnabled(false);
    // This is what ends a request that is waiting now; m_bCanceled alone would only be seen later.
    session::packetcanceled = true;
}

} // namespace transfer
