// Numbers shared by the engine and the windows that run its output: the emulation commands,
// the engine's modes and the window messages of the asynchronous mode.
#pragma once

#include <cstdint>

namespace terminal {

// Emulation commands: the index of the windows' command tables.
enum EmuCommand : uint8_t {
    MON = 1, MOFF = 2, SON = 3, SOFF = 4, DCA = 5, ALFA_COLOR = 6, ORVEX_ATTR = 7,
    ENABLE_25 = 8, DISABLE_25 = 9, SHOW_SL = 10, PRT_ON = 11, PRT_OFF = 12, SEND_ID = 13,
    CURSOR_SHAPE = 14, FTX_SEND = 15, FTX_REC = 16, QWS_DISCON = 17, QWS_TOP = 18,
    QWS_FOCUSSED = 19, QWS_WINDOW = 20, EXE_APP = 21, GETFOCUS = 22, ACCANDPRG = 23,
    DISCONNECT = 24, SETTITLE = 25, MOUSEON = 26, MOUSEOFF = 27, SENDNAME = 28, BCKHIGH = 29,
    BLINKON = 30, DEBUGGING = 31, MOUSE_CURSOR = 32, MOUSE_EVENTS = 33, REQ_M_REPORT = 34,
    ZMODEM_BATCH = 35, YMODEM_BATCH = 36, c90_COLOR = 37, Prt_Job_End = 38, Ext_functions = 39,
    QCOM_Exit = 40, Prt_Name = 41, ExtAccPrg = 42, WM_CMD = 43,
};
inline constexpr int kCommandCount = 44; // index 0 carries no command

// The engine's parsing modes.
enum EmuMode : uint32_t {
    kModeNormal = 0,
    kModeMonitor = 1,      // after MON, until the moff sequence
    kModeRaw = 3,          // every byte goes out unparsed (set by the view)
    kModeDiscard = 0x800,  // the rest of the block after DISCONNECT
    kModePrinter = 0x4000, // printer pass-through, until the Slave_OFF sequence
};

// Window messages of the asynchronous mode (WM_USER = 0x0400).
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_CAR_EMULATE = WM_USER + 2575; // wParam command, data the block
inline constexpr uint32_t WM_BUF_EMULATE = WM_USER + 2576; // wParam byte count, bytes the block
inline constexpr uint32_t WM_FLUSHWIN = WM_USER + 2577;

// Bits of the application's general flags word that the engine and windows read.
inline constexpr uint32_t kGenFlagBatchTransfers = 0x2;   // "rz"/"rb" CR start transfers
inline constexpr uint32_t kGenFlagColorByAttrMap = 0x40;  // colour commands pick a map entry
// Option bit of the application: trace and show escape-data check errors.
inline constexpr uint32_t kOptionTraceExtFunc = 0x40;

} // namespace terminal
