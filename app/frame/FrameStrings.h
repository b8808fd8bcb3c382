// The main frame's numbered texts (captions, status-bar panes, its questions and notices).
#pragma once

namespace app::ui {

namespace ids {
inline constexpr unsigned kSessionPrefix = 258, kVersionTag = 531, kAskSaveProfile = 2000,
                          kAskEndSession = 2006, kNotConnected = 4000, kAskEndRunningProgram = 4053, kConnectedTo = 4005,
                          kPasting = 4011, kAskStopPaste = 4023,
                          kTableUnreadable = 6002, kAskConnectAgain = 6003, kAskRetryConnect = 6004, kEngineMissing = 6006, kProgramTitle = 10000, kAlwaysOnTop = 62067,
                          kCommandFailed = 62201, kLinkDropped = 62203, kAskReconnectLink = 62204,
                          kReconnectingLink = 62205, kSessionEnded = 59394, kProfileOpenTitle = 2101,
                          kProfileNotOpened = 2001, kAskOpenOverChanged = 909, kAskResetDefaults = 2120,
                          kLineWithoutFileService = 62206,
                          kTurnOnZmodem = 62208, kAskZmodemOn = 62209,
                          kNoNewWindow = 62210, kSessionListMissing = 62211, kSessionListBusy = 62212,
                          kSessionListFull = 62213, kNewWindowNotRun = 62214, kSysRestore = 62215,
                          kSysMinimize = 62216, kSysMaximize = 62217, kSysClose = 62218,
                          kSessionFileUnreadable = 416;
}

// Adds the frame's table to the program's texts; safe to call more than once.
void RegisterFrameStrings();
// Adds the diagnostics menu's texts; safe to call more than once.
void RegisterDiagnosticsStrings();

} // namespace app::ui
