// The main frame's resources as data: the menu (number 10000), the two tool-bar button lists
// (bitmaps 261 without a connection and 262 with one) and the status-bar panes.
#pragma once

#include "app/base/FrameIds.h"

#include <array>
#include <span>
#include <string_view>

namespace app::ui {

inline constexpr unsigned kMainMenu = 10000, kDiagnosticMenu = 1;
inline constexpr unsigned kToolBarIdle = 261, kToolBarConnected = 262;

// One menu line: its depth (0 = the menu bar), command id (-1 opens a submenu, 0 a separator)
// and text as the menu shows it ("&" marks the mnemonic, a tab starts the shortcut text).
struct MenuLine {
    int depth;
    int id;
    std::string_view text;
};

// The top-level entry at this position is the window menu, filled with the running instances.
inline constexpr int kWindowMenuPosition = 5;
inline constexpr std::string_view kWindowListPlaceholder = "QWS_0";

inline constexpr MenuLine kMenu10000[] = {
    {0, -1, "&File"},
    {1, cmd::kProfileNew, "&New Profile\tCtrl+N"},
    {1, cmd::kProfileOpen, "&Open Profile...\tCtrl+O"},
    {1, cmd::kProfileClose, "&Close Profile"},
    {1, cmd::kProfileSave, "&Save Profile\tCtrl+S"},
    {1, cmd::kProfileSaveAs, "Save Profile &As..."},
    {1, 0, ""},
    {1, -1, "On &Exit"},
    {2, cmd::kSaveAsk, "&Ask to Save the Profile"},
    {2, cmd::kSave, "&Save the Profile"},
    {2, cmd::kNoSave, "&Do Not Save the Profile"},
    {1, 0, ""},
    {1, cmd::kPrintSetup, "Print Set&up..."},
    {1, cmd::kPrintScreen, "&Print Screen"},
    {1, cmd::kCapture, "Capture &File..."},
    {1, 0, ""},
    {1, cmd::kCloseAll, "Close A&ll Instances"},
    {1, cmd::kExit, "E&xit"},
    {0, -1, "&Edit"},
    {1, cmd::kCopy, "&Copy\tCtrl+Ins"},
    {1, cmd::kPaste, "&Paste\tShift+Ins"},
    {1, cmd::kSelectAll, "Select &All"},
    {1, cmd::kEditClear, "Cancel Se&lection"},
    {1, cmd::kMarkText, "&Mark Text"},
    {1, cmd::kFind, "&Find...\tCtrl+Shift+F"},
    {0, -1, "&Session"},
    {1, cmd::kConnect, "&Connect..."},
    {1, cmd::kDisconnect, "&Disconnect"},
    {1, cmd::kModem, "&Modem Connection..."},
    {1, cmd::kDialEntry, "Dialing &Entry..."},
    {1, cmd::kModemList, "M&odems..."},
    {1, 0, ""},
    {1, cmd::kNewInstance, "&New Session Window"},
    {1, cmd::kSendFile, "&File Transfer..."},
    {1, cmd::kDesigner, "Form Desi&gner..."},
    {0, -1, "&View"},
    {1, cmd::kToolBar, "&Tool Bar"},
    {1, cmd::kStatusBar, "&Status Bar"},
    {1, cmd::kMenuBar, "&Menu Bar"},
    {1, cmd::kViewFrame, "View &Frame"},
    {1, 0, ""},
    {1, cmd::kFullScreen, "F&ull Screen"},
    {0, -1, "&Options"},
    {1, cmd::kDisplay, "&Display..."},
    {1, cmd::kProfilePrefs, "&Connection Preferences..."},
    {1, cmd::kColors, "C&olours..."},
    {1, cmd::kSpecialKeys, "Special &Keys..."},
    {1, cmd::kFontUp, "&Larger Font"},
    {1, cmd::kFontDown, "S&maller Font"},
    {1, 0, ""},
    {1, cmd::kPreferences, "&Preferences..."},
    {1, cmd::kRegExport, "E&xport Settings..."},
    {1, cmd::kRegImport, "&Import Settings..."},
    {1, cmd::kResetDefaults, "&Reset to Defaults"},
    {0, -1, "&Window"},
    {1, 0, kWindowListPlaceholder},
    {0, -1, "&Help"},
    {1, cmd::kHelpIndex, "&Help Topics\tF1"},
    {1, cmd::kContextHelp, "&What's This?\tShift+F1"},
    {1, cmd::kAbout, "&About..."},
};

// The menu of the diagnostic mode (number 1) is the main menu with this one after Help.
inline constexpr MenuLine kDiagnosticsMenu[] = {
    {0, -1, "&Diagnostics"},
    {1, diag::kTraceSwitches, "&Trace Switches..."},
    {1, diag::kOpenDebugFile, "Open &Debug File"},
    {1, diag::kOpenTraceFile, "Open T&race File"},
    {1, diag::kOpenLastFile, "Open &Last File"},
    {1, diag::kDumpTables, "Dump &Emulation Tables"},
    {1, diag::kWindowDump, "&Window Dump"},
    {1, 0, ""},
    {1, diag::kPlayDemo, "Play Termi&nal Demo..."},
    {1, diag::kPlayDwmDemo, "Play Remote-&GUI Demo..."},
    {1, 0, ""},
    {1, -1, "Serial L&ine"},
    {2, diag::kSerialTest, "&Loop-back Test"},
    {2, diag::kComPortTest, "&COM Port Test"},
    {2, diag::kSerialRead, "&Read Test"},
    {2, diag::kSerialStats, "Transfer &Statistics..."},
    {1, -1, "Trans&fer"},
    {2, diag::kSendTest, "&Send File Test..."},
    {2, diag::kReceiveTest, "&Receive File Test..."},
    {2, diag::kHostFolderTest, "&Host Folder Test..."},
    {2, diag::kServerTest, "Server &Connection Test"},
    {1, -1, "Rem&ote GUI"},
    {2, diag::kDwmDump, "&Window Dump"},
    {2, diag::kDwmCommands, "&Command Table"},
    {1, -1, "&Media"},
    {2, diag::kPrintCapture, "Print &Capture Test"},
    {2, diag::kPrintFile, "&Print File..."},
    {2, diag::kSoundDialog, "&Sound and Media..."},
    {2, diag::kVideoTest, "&Video Capture Test..."},
    {2, diag::kPictureTest, "P&icture Window Test..."},
    {2, diag::kImageSaveTest, "Ima&ge Saving Test"},
    {1, -1, "Te&sts"},
    {2, diag::kPasteTest, "&Paste Test..."},
    {2, diag::kSocketTest, "&Socket Test"},
    {2, diag::kTextWindowTest, "&Text Sub-window Test"},
    {2, diag::kEncryptSplit, "&Encryption Split Test..."},
    {2, diag::kEncryptTool, "Encryption Too&l..."},
    {2, diag::kWtsClients, "Terminal-Services &Clients"},
    {2, diag::kNetworkFolder, "&Network Folder..."},
    {1, 0, ""},
    {1, diag::kAdvFeatures, "&Advanced Features..."},
};

// The keys terminals of this desktop give copy, paste, the font steps and full screen, beside
// the keys the menus show; a profile may pass them to the host instead. F11 is also the one key
// that leaves a full screen whose menu bar is hidden.
struct CommandKey {
    int id;
    std::string_view key;
};
inline constexpr CommandKey kTerminalKeys[] = {
    {cmd::kCopy, "Ctrl+Shift+C"}, {cmd::kPaste, "Ctrl+Shift+V"}, {cmd::kFontUp, "Ctrl++"},
    {cmd::kFontUp, "Ctrl+="},     {cmd::kFontDown, "Ctrl+-"},       {cmd::kFullScreen, "F11"},
};

// Tool-bar buttons, 0 being a separator.
inline constexpr std::array<int, 25> kToolBarIdleButtons = {
    0, cmd::kProfileNew, cmd::kProfileOpen, cmd::kProfileSave, cmd::kExit, 0, cmd::kPrintScreen, cmd::kCapture,
    0, cmd::kMarkText, cmd::kCopy, cmd::kPaste, 0, cmd::kConnect, cmd::kModem, cmd::kNewInstance, cmd::kSendFile,
    0, cmd::kDisplay, cmd::kFontUp, cmd::kFontDown, cmd::kColors, 0, cmd::kAbout, cmd::kContextHelp};
inline constexpr std::array<int, 25> kToolBarConnectedButtons = {
    0, cmd::kProfileNew, cmd::kProfileOpen, cmd::kProfileSave, cmd::kExit, 0, cmd::kPrintScreen, cmd::kCapture,
    0, cmd::kMarkText, cmd::kCopy, cmd::kPaste, 0, cmd::kDisconnect, cmd::kNewInstance, cmd::kSendFile, 0,
    cmd::kDisplay, cmd::kFontUp, cmd::kFontDown, cmd::kColors, 0, cmd::kAbout, cmd::kContextHelp, cmd::kFullScreen};

// Status-bar panes in their order; each one's initial text (which sets its width) is the
// string of its id; the lock-key panes show fixed names.
struct PaneDef {
    int id;
    std::string_view fixedText;
};
inline constexpr PaneDef kStatusPanes[] = {
    {pane::kMessage, ""},  {pane::kState, ""},   {pane::kVersion, ""},   {pane::kPrinting, ""},
    {pane::kSelection, ""}, {pane::kCaps, "CAP"}, {pane::kNum, "NUM"},    {pane::kScroll, "SCRL"},
    {pane::kDate, ""},     {pane::kTime, ""},    {pane::kCursor, ""},    {pane::kProfile, ""},
};

} // namespace app::ui
