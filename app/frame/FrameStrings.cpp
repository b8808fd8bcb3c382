// The main frame's string table.
#include "app/frame/FrameStrings.h"

#include "app/base/FrameIds.h"

#include "platform/resources.h"

#include <mutex>

namespace app::ui {

namespace {

using platform::resources::StringEntry;

// Entries stand in no order of number; each pairs a number with its text, and %1 and %2 mark
// places for values. Some entries are phrases made to fit into another: kTurnOnZmodem reads on
// inside kLineWithoutFileService ("To send files over the line with ZMODEM, turn on ..."), and
// kSessionListMissing, kSessionListBusy and kSessionListFull fit the %1 of kNoNewWindow. Reword
// such a pair together. Blanks at the end of a pane's text count too, since a pane takes its width
// from its initial text.
constexpr StringEntry kFrameStrings[] = {
    {ids::kSessionPrefix, "Session "},
    {ids::kVersionTag, "Version"},
    {ids::kAskSaveProfile, "The profile has changed. Save it?"},
    {ids::kAskEndSession, "A session is connected. End it and close?"},
    {ids::kNotConnected, "Not connected"},
    {ids::kAskEndRunningProgram, "A program is running on the host. End the session anyway?"},
    {ids::kSessionFileUnreadable, "The session file %1 could not be read: the profile starts with its defaults."},
    {pane::kCursor, "[000,000]"},
    {pane::kDate, "00/00"},
    {pane::kTime, "  00:00 "},
    {ids::kConnectedTo, "Connected to "},
    {pane::kState, "Not connected       "},
    {pane::kProfile, "PROFILENAME"},
    {pane::kPrinting, "PRINT"},
    {4009, "CAPTURE"},
    {pane::kSelection, "SELECT"},
    {pane::kVersion, "Version=0.00-E0"},
    {ids::kPasting, "Pasting the clipboard text (ESC or a right click stops it)"},
    {ids::kAskStopPaste, "Stop pasting the clipboard text?"},
    {ids::kTableUnreadable, "The terminal emulation table could not be read: "},
    {ids::kAskConnectAgain, "The host %1 ended the session of %2.\nConnect again?"},
    {ids::kAskRetryConnect, "No connection to the host %1 for %2 could be made."},
    {ids::kEngineMissing, "The terminal emulation could not be started from its table file "},
    {ids::kProgramTitle, "ORVEX Work Station"},
    {ids::kAlwaysOnTop, "Always on &Top"},
    {ids::kCommandFailed, "The command could not be carried out:\n%1"},
    {ids::kLinkDropped, "The link to %1 dropped; the session has ended."},
    {ids::kAskReconnectLink, "The link to %1 dropped.\nConnect again?"},
    {ids::kReconnectingLink, "The link to %1 dropped; connecting again..."},
    {ids::kSessionEnded, "The session has ended."},
    {ids::kProfileOpenTitle, "Open Profile"},
    {ids::kProfileNotOpened, "The profile %1 could not be opened."},
    {ids::kAskOpenOverChanged, "The current profile has changed.\nOpen %1 in a new window and keep it?"},
    {ids::kAskResetDefaults, "Reset the program's settings and the profile to their defaults?"},
    {ids::kLineWithoutFileService,
     "The host on this serial line has no file service to ask (it lists no folders), so nothing was sent to "
     "it.\nTo send files over the line with ZMODEM, %1 among the Advanced Features."},
    {ids::kTurnOnZmodem, "turn on \"ZMODEM as transfer protocol\""},
    {ids::kAskZmodemOn, "The host on this serial line has no file service to ask, and ZMODEM is switched off for this "
                        "program (\"ZMODEM disabled\" of the debugging features).\nSwitch ZMODEM on and transfer the "
                        "files over the line?"},
    {ids::kNoNewWindow, "No new session window was started: %1"},
    {ids::kSessionListMissing, "the list of sessions for new windows could not be opened."},
    {ids::kSessionListBusy, "another window keeps the list of sessions for new windows busy."},
    {ids::kSessionListFull, "eight sessions already wait for a new window."},
    {ids::kNewWindowNotRun, "The new session window could not be started: %1 does not run."},
    {ids::kSysRestore, "&Restore"},
    {ids::kSysMinimize, "Mi&nimize"},
    {ids::kSysMaximize, "Ma&ximize"},
    {ids::kSysClose, "&Close\tAlt+F4"},
    {kIdleMessage, "Ready"},
};
// A number given twice within this table stops the build. It sees this table only; a number shared
// with another module's table shows up when the tables are added at start-up.
static_assert(platform::resources::idsAreUnique(kFrameStrings));

} // namespace

void RegisterFrameStrings()
{
    // One flag serves all callers, so the table is added once however often this runs. If adding
    // throws, the flag stays unset: the exception reaches the caller and the next call tries
    // again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The table has static storage, so it stays valid for the whole run whatever addStrings
        // keeps of it.
        platform::resources::addStrings(platform::resources::Module::Program, "main frame", kFrameStrings);
    });
}

} // namespace app::ui
