// The library's message boxes; see MsgBoxes.h.
//
// A box that times out is closed by a timer of its own; nothing is posted to the program's
// queue, so a quit the program asked for while the box was up stays pending for its loop.
#include "support/MsgBoxes.h"
#include "support/MsgBoxCheck.h"

#include "support/AppLogo.h"
#include "support/AppName.h"
#include "support/CallerWindow.h"
#include "support/CurrentResources.h"
#include "support/DialogStrings.h"
#include "support/LibraryBoxes.h"
#include "support/StrPrintf.h"
#include "support/TickSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace {

using support::dialogs::fill;

struct ButtonGroup {
    std::string_view name;
    std::array<int, 3> answers;
    unsigned count;
};

// By the low four bits of the type; any other group is a plain OK box.
constexpr std::array<ButtonGroup, 6> kButtonGroups = {{
    {"OK", {msgbox::kIdOk}, 1},
    {"OK_CANCEL", {msgbox::kIdOk, msgbox::kIdCancel}, 2},
    {"ABORT_RETRY_IGNORE", {msgbox::kIdAbort, msgbox::kIdRetry, msgbox::kIdIgnore}, 3},
    {"YES_NO_CANCEL", {msgbox::kIdYes, msgbox::kIdNo, msgbox::kIdCancel}, 3},
    {"YES_NO", {msgbox::kIdYes, msgbox::kIdNo}, 2},
    {"RETRY_CANCEL", {msgbox::kIdRetry, msgbox::kIdCancel}, 2},
}};

constexpr std::array<std::string_view, 10> kAnswerNames = {"Unknown", "OK",    "CANCEL", "ABORT", "RETRY",
                                                           "IGNORE",  "YES",   "NO",     "CLOSE", "HELP"};

constexpr std::array<QMessageBox::StandardButton, 8> kQtButtons = {
    QMessageBox::NoButton, QMessageBox::Ok,     QMessageBox::Cancel, QMessageBox::Abort,
    QMessageBox::Retry,    QMessageBox::Ignore, QMessageBox::Yes,    QMessageBox::No};

constexpr std::array<QMessageBox::Icon, 5> kIcons = {QMessageBox::NoIcon, QMessageBox::Critical,
                                                     QMessageBox::Question, QMessageBox::Warning,
                                                     QMessageBox::Information};

constexpr unsigned kWatchPeriodMs = 50;

const ButtonGroup *buttonGroup(unsigned type)
{
    const unsigned group = type & 0xf;
    return group < kButtonGroups.size() ? &kButtonGroups[group] : nullptr;
}

unsigned defaultButtonNumber(unsigned type)
{
    return ((type >> 8) & 0xf) + 1;
}

// Process-wide, used on the main thread. Whether a box timed out is its own business, so
// a box shown while another is up cannot mix their answers.
std::atomic<unsigned> g_boxSeconds{0};

// The box time-out in milliseconds; one too long to count (about 49 days) is the longest
// that can be counted, never a short one that the product wrapped to.
unsigned boxTimeoutMs()
{
    return unsigned(std::min<uint64_t>(uint64_t(g_boxSeconds.load()) * 1000, UINT32_MAX));
}
std::string g_trace;
std::string g_lastBoxText;
// The title of the boxes shown meanwhile; empty: the program's name.
std::string g_caption;

void traceTimeout()
{
    g_trace += StrPrintf("\nMessageBox() TIMEOUTED !!!\n---\n%s\n---", g_lastBoxText.c_str());
}

// A check box under the text: its label and its state, in and out.
struct BoxCheck {
    const std::string &text;
    bool &checked;
};

// Runs the box; nothing when it closed by its time-out (or could not be shown at all).
std::optional<int> runBox(const std::string &text, unsigned type, unsigned timeoutMs, const BoxCheck *check = nullptr)
{
    if (!support::CanShowWindows()) {
        traceTimeout();
        return std::nullopt;
    }
    const unsigned iconIndex = (type >> 4) & 0xf;
    // A main window not shown yet owns no box: as a box's owner it would be made a window of
    // the display before its place is known, and Qt would then take the place it is given for
    // its client's instead of its frame's (the title bar above the screen).
    QWidget *owner = support::CallerMainWindow();
    if (owner && !owner->isVisible())
        owner = nullptr;
    QMessageBox box(iconIndex < kIcons.size() ? kIcons[iconIndex] : QMessageBox::NoIcon,
                    QString::fromStdString(g_caption.empty() ? support::callerAppName() : g_caption),
                    QString::fromStdString(text), QMessageBox::NoButton, owner);
    const ButtonGroup &group = buttonGroup(type) ? *buttonGroup(type) : kButtonGroups[0];
    std::map<QAbstractButton *, int> answers;
    const int defaultAnswer = DefaultMsgAnswer(type);
    for (unsigned i = 0; i < group.count; ++i) {
        QPushButton *button = box.addButton(kQtButtons[size_t(group.answers[i])]);
        answers[button] = group.answers[i];
        if (group.answers[i] == defaultAnswer)
            box.setDefaultButton(button);
        if (group.answers[i] == msgbox::kIdCancel || group.count == 1)
            box.setEscapeButton(button);
    }

    if (check) {
        auto *tick = new QCheckBox(QString::fromStdString(check->text), &box);
        tick->setChecked(check->checked);
        box.setCheckBox(tick);
        QObject::connect(tick, &QCheckBox::toggled, &box, [check](bool on) { check->checked = on; });
    }

    QTimer watch(&box);
    const uint64_t start = support::TickCount();
    bool timedOut = false;
    if (timeoutMs) {
        QObject::connect(&watch, &QTimer::timeout, &box, [&] {
            if (support::TickCount() - start < timeoutMs || timedOut)
                return;
            timedOut = true;
            traceTimeout();
            box.done(0);
        });
        watch.start(int(std::min(timeoutMs, kWatchPeriodMs)));
    }
    box.exec();
    if (timedOut)
        return std::nullopt;
    const auto it = answers.find(box.clickedButton());
    return it != answers.end() ? it->second : (group.count == 1 ? group.answers[0] : msgbox::kIdCancel);
}

std::string loadText(uint32_t id, bool format)
{
    const std::string text = support::dialogs::text(id, support::CurrentResources());
    return format ? fill(text, {support::callerAppName()}) : text;
}

// Keeps the logo out of the topmost layer for a scope.
class LogoOutOfTheWay {
public:
    LogoOutOfTheWay() { Set_LOGO_ZOrder(LogoZOrder::NoTopMost); }
    ~LogoOutOfTheWay() { Set_LOGO_ZOrder(LogoZOrder::TopMost); }
};

// The core's boxes (which link no widgets) come here. A box they ask for without a time-out
// still takes the box time-out, as every other box of the library does.
int coreBox(const std::string &text, unsigned type, unsigned timeoutMs)
{
    const LogoOutOfTheWay logo;
    return ZAV_TimedMsgBox(text, type, 0, timeoutMs ? timeoutMs : boxTimeoutMs());
}

const bool g_coreBoxesInstalled = (SetLibraryBoxHandler(&coreBox), true);

// Stand-ins for the module handles that the missing-resource text names.
constexpr std::array<char, 2> kModuleTags = {};

} // namespace

BoxCaption::BoxCaption(std::string caption) : m_previous(std::exchange(g_caption, std::move(caption))) {}

BoxCaption::~BoxCaption() { g_caption = std::move(m_previous); }

void SetMsgBoxTimer(unsigned seconds)
{
    g_boxSeconds = seconds;
}

unsigned MsgBoxTimeoutMs() { return boxTimeoutMs(); }

std::string GetMsgBox_Traces()
{
    return g_trace;
}

int DefaultMsgAnswer(unsigned type)
{
    const ButtonGroup *group = buttonGroup(type);
    if (!group)
        return msgbox::kIdOk;
    return group->answers[std::min(defaultButtonNumber(type), group->count) - 1];
}

const char *FormatMsgButtons(std::string *out, unsigned type)
{
    if (!out)
        return nullptr;
    const ButtonGroup *group = buttonGroup(type);
    const std::string_view name = group ? group->name : "Unknown";
    *out = StrPrintf("0x%08x - %.*s", type, int(name.size()), name.data());
    return out->c_str();
}

const char *FormatMsgAnswer(std::string *out, int answer)
{
    if (!out)
        return nullptr;
    const std::string_view name =
        answer >= 1 && size_t(answer) < kAnswerNames.size() ? kAnswerNames[size_t(answer)] : kAnswerNames[0];
    *out = StrPrintf("0x%08x - %.*s", unsigned(answer), int(name.size()), name.data());
    return out->c_str();
}

namespace {

int timedBox(std::string_view text, unsigned type, unsigned timeoutMs, const BoxCheck *check)
{
    QPointer<QWidget> focus = support::CanShowWindows() ? QApplication::focusWidget() : nullptr;
    const uint64_t start = support::TickCount();
    g_lastBoxText = std::string(text);
    std::string buttons;
    g_trace = StrPrintf("\n*******\nMessageBox()[Timer=%u sec]\n%s\n%s", g_boxSeconds.load(), g_lastBoxText.c_str(),
                        FormatMsgButtons(&buttons, type));

    const std::optional<int> given = runBox(g_lastBoxText, type, timeoutMs, check);
    const unsigned elapsed = unsigned((support::TickCount() - start) / 1000);
    const int answer = given ? *given : DefaultMsgAnswer(type);
    std::string name;
    if (!given) {
        g_trace += StrPrintf("\nDefault answer is MB_DEFBUTTON%u (%s)", defaultButtonNumber(type),
                             FormatMsgAnswer(&name, answer));
    }
    if (focus) {
        focus->setFocus();
        if (QWidget *main = support::CallerMainWindow())
            main->activateWindow();
    }
    g_trace += StrPrintf("\nAnswer=%s [Elapsed=%u secs]\n********\n", FormatMsgAnswer(&name, answer), elapsed);
    return answer;
}

} // namespace

int ZAV_TimedMsgBox(std::string_view text, unsigned type, unsigned /*helpId: no help system*/, unsigned timeoutMs)
{
    return timedBox(text, type, timeoutMs, nullptr);
}

int ZAV_CheckMsgBox(std::string_view text, unsigned type, const std::string &checkText, bool &checked)
{
    const LogoOutOfTheWay logo;
    const BoxCheck check{checkText, checked};
    return timedBox(text, type, boxTimeoutMs(), &check);
}

int ZAV_TimedMsgBox(uint32_t stringId, unsigned type, unsigned helpId, bool format, unsigned timeoutMs)
{
    const std::string text = loadText(stringId, format);
    return text.empty() ? -1 : ZAV_TimedMsgBox(text, type, helpId, timeoutMs);
}

int ZAV_MessageBox(std::string_view text, unsigned type, unsigned helpId)
{
    const LogoOutOfTheWay logo;
    return ZAV_TimedMsgBox(text, type, helpId, boxTimeoutMs());
}

int ZAV_MessageBox(uint32_t stringId, unsigned type, unsigned helpId, bool format)
{
    const std::string text = loadText(stringId, format);
    return text.empty() ? -1 : ZAV_MessageBox(text, type, helpId);
}

int ZAV_DoModal(QDialog *dialog)
{
    if (!dialog)
        return 0;
    const LogoOutOfTheWay logo;
    return dialog->exec();
}

int DLL_DoModal(QDialog *dialog)
{
    const support::LibraryResourcesScope resources;
    return ZAV_DoModal(dialog);
}

bool DLL_LoadString(uint32_t id, std::string &out)
{
    const support::LibraryResourcesScope resources;
    out = support::dialogs::text(id, support::Module::Support);
    if (!out.empty())
        return true;
    if (id != support::dialogs::kStringNotFound)
        DLL_ResNotFound_ErrorMsgBox(support::dialogs::kStringNotFound, id, 0);
    return false;
}

int DLL_MessageBox(std::string_view text, unsigned type, unsigned helpId)
{
    return ZAV_MessageBox(text, type, helpId);
}

int DLL_MessageBox(uint32_t stringId, unsigned type, unsigned helpId, bool format)
{
    const support::LibraryResourcesScope resources;
    return ZAV_MessageBox(stringId, type, helpId, format);
}

int DLL_ResNotFound_ErrorMsgBox(uint32_t formatId, uint32_t resourceId, unsigned type)
{
    const support::Module current = support::CurrentResources();
    std::string format;
    if (!DLL_LoadString(formatId, format))
        return 1;
    const std::string module =
        current == support::Module::Support ? "*_Inet.DLL" : support::callerAppName();
    const std::string handle = StrPrintf("%p", static_cast<const void *>(&kModuleTags[size_t(current)]));
    return ZAV_MessageBox(fill(format, {std::to_string(resourceId), handle, module}), type, 0);
}

uint32_t ShowLastError(uint32_t code, const char *prefix, bool show, bool /*network*/, std::string *out)
{
    if (code == 0)
        return 0;
    std::string text = prefix ? std::string(prefix) + "\n" : std::string();
    char buffer[256];
    text += ::strerror_r(int(code), buffer, sizeof buffer);
    text += StrPrintf(" - dwError=0x%08x (%u)", code, code);
    if (show)
        ZAV_MessageBox(text, kMsgIconInformation);
    if (out)
        *out += text;
    return code;
}

uint32_t ShowLastError(const char *prefix, bool show, bool network, std::string *out)
{
    return ShowLastError(uint32_t(errno), prefix, show, network, out);
}
