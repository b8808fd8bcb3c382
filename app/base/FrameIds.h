// The numbers the main frame answers to: its commands, bars, status-bar panes, timers and the
// private messages that the session, the view and other instances send it.
#pragma once

#include "platform/message.h"

#include <cstdint>

namespace app::ui {

namespace cmd {
inline constexpr int kConnect = 202, kDisconnect = 203, kCapture = 205;
inline constexpr int kSaveAsk = 210, kSave = 211, kNoSave = 212;
inline constexpr int kDisplay = 213, kProfilePrefs = 214, kFontUp = 215, kFontDown = 216, kColors = 217;
inline constexpr int kWindowFirst = 300, kWindowLast = 319;
inline constexpr int kProfileNew = 400, kProfileOpen = 401, kProfileClose = 402, kProfileSave = 403,
                     kProfileSaveAs = 404, kPrintSetup = 405, kPrintScreen = 406;
inline constexpr int kSpecialKeys = 32776, kFullScreen = 32779, kCloseAll = 32781, kMenuBar = 32786, kPreferences = 32788,
                     kSendFile = 32796, kResetDefaults = 32798, kViewFrame = 32799, kModem = 32833,
                     kDialEntry = 32834, kSerialTest = 32838, kModemList = 32847, kRegExport = 32841, kRegImport = 32842,
                     kDesigner = 32910, kMarkText = 33000, kNewInstance = 33001;
inline constexpr int kEditClear = 57632, kCopy = 57634, kFind = 57636, kPaste = 57637, kSelectAll = 57642, kAbout = 57664,
                     kExit = 57665, kHelpIndex = 57666, kContextHelp = 57669;
inline constexpr int kToolBar = 59392, kStatusBar = 59393;
} // namespace cmd

// The diagnostics menu's commands; all of them reach CMainFrame::OnDebugCommand.
namespace diag {
inline constexpr int kOpenDebugFile = 32777, kOpenTraceFile = 32778, kTraceSwitches = 32783, kOpenLastFile = 32784,
                     kDumpTables = 32785, kPlayDemo = 32789, kSerialRead = 32790, kSerialStats = 32791,
                     kComPortTest = 32797, kPrintCapture = 32801, kPasteTest = 32803, kPlayDwmDemo = 32804,
                     kSocketTest = 32805, kPictureTest = 32806, kSoundDialog = 32807, kDwmDump = 32808,
                     kAdvFeatures = 32809, kDwmCommands = 32810, kNothing1 = 32811, kReceiveTest = 32812,
                     kNetworkFolder = 32826, kPrintFile = 32827, kTextWindowTest = 32828, kHostFolderTest = 32829,
                     kWtsClients = 32830, kEncryptSplit = 32831, kEncryptTool = 32832, kSendTest = 32835,
                     kImageSaveTest = 32836, kNothing2 = 32837, kSerialTest = 32838, kVideoTest = 32839,
                     kWindowDump = 32845, kServerTest = 32846, kNothing3 = 35000, kNothing4 = 35001;
} // namespace diag

namespace pane {
inline constexpr int kMessage = 0, kState = 4006, kVersion = 3999, kPrinting = 4008, kSelection = 4010,
                     kCaps = 59137, kNum = 59138, kScroll = 59139, kDate = 4003, kTime = 4004,
                     kCursor = 4001, kProfile = 4007;
} // namespace pane

namespace timer {
inline constexpr platform::TimerId kClock = 1, kDisconnectWait = 2, kAutoExit = 4, kAutoSave = 5,
                                 kEmulationTest = 10;
}

namespace wm {
using platform::WM_USER;
inline constexpr platform::MessageId WM_COMMAND = 0x0111;
inline constexpr platform::MessageId WM_SETMESSAGESTRING = 0x0362;
inline constexpr platform::MessageId WM_PROFILECHANGE = WM_USER + 2560, WM_CHANGESTATE = WM_USER + 2561,
                                     WM_CLOSEREQUEST = platform::WM_CLOSEREQUEST,
                                     WM_OPENPROFILE = platform::WM_OPENPROFILE,
                                     WM_DISCONNECTSESSION = WM_USER + 2572, WM_SAFEEXIT = WM_USER + 2574,
                                     WM_RECEIVECHAR = platform::WM_RECEIVECHAR, WM_EDITPASTE = WM_USER + 2593,
                                     WM_TCPSVRSOCKET = WM_USER + 2601;
// The remote GUI's executor, the serial line and the modem (the DWM socket's notice is the
// session's WM_DWMSOCKET).
inline constexpr platform::MessageId WM_DELDWM = WM_USER + 2609, WM_COMMNOTIFY = platform::WM_COMMNOTIFY,
                                     WM_MODEMCONNECTIONLOST = WM_USER + 2604;
} // namespace wm

// The framework's idle text of the message pane.
inline constexpr unsigned kIdleMessage = 57345;

} // namespace app::ui
