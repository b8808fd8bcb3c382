// The program's one trace object, theDebug: channel 0 (the debug file "Qws<n>.dbg") and
// channel 1 (the trace file "Qws<n>.trz") in the session's private temporary folder, numbered
// by the instance number. Lines are appended one open-write-close at a time while option
// 0x2000 is on; a channel may instead keep a character dump open (the raw host traffic by
// section). Callers test a switch before they format anything.
#pragma once

#include "shell/DemoRecording.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace app {

class COptionWords;

class CDebug {
public:
    // Sections of the character dump.
    enum Section : int { Received = 0, Sent = 1, Processed = 2, NoSection = 3 };

    CDebug();
    ~CDebug();
    CDebug(const CDebug &) = delete;
    CDebug &operator=(const CDebug &) = delete;

    // What the trace object reads of the application. Without options every option bit is off.
    void Attach(COptionWords *options) { m_options = options; }
    uint32_t options() const;
    void setOption(uint32_t bits, bool on);

    static void DbgPrintf(CDebug &d, const char *format, ...) __attribute__((format(printf, 2, 3)));
    static void TrzPrintf(CDebug &d, const char *format, ...) __attribute__((format(printf, 2, 3)));
    static void ForceTrzPrintf(CDebug &d, const char *format, ...) __attribute__((format(printf, 2, 3)));
    void PrintV(int channel, const char *format, va_list args) __attribute__((format(printf, 3, 0)));

    const std::string &WriteStamped(std::string_view text, bool resetMark, bool write, int channel,
                                    bool forceTiming);
    void TraceHexDump(std::string_view title, std::span<const uint8_t> data, int channel,
                      std::string_view prefix = "\n");
    bool IsAnyTraceOn() const;

    void SetSwitches(uint32_t debugFlags);
    void ApplySwitches(bool stop, bool in, bool out, bool cls, bool udp, bool rwm, bool bin, bool dwmBin);
    void SyncTraceSwitch();
    void InitFileNames();
    void GetPathName(int channel, std::string &out) const { out = m_pszFile[size_t(channel & 1)]; }
    void CloseFiles(bool show);

    // Character dump.
    bool OpenCharDump(int channel);
    void CloseCharDump(int channel);
    void WriteText(std::string_view text, int channel) { WriteRaw(text, channel); }
    void WriteRaw(std::string_view bytes, int channel);
    void FlushDumpLine(int channel);
    void SetDumpSection(int section);
    void DumpText(std::string_view text, int section, int channel);
    void DumpChar(uint8_t ch, int section);
    // The host's bytes as they arrive, while the received-data switch is on; while the sent-data
    // switch is on they also tell whether the host echoed what was last sent.
    void DumpReceived(std::span<const uint8_t> bytes);
    // The bytes sent to the host, while the sent-data switch is on. What one send carries (a
    // keystroke, a paste) is written once the host answers it with text; when the host answers
    // nothing before the next send or the end of the dump, it was typed at a prompt that hides
    // it (a password), and only a mark of its place is written.
    void DumpSent(std::span<const uint8_t> bytes);
    // What the host has sent that the terminal has not taken yet, told by the session in use:
    // it left the host before the next send reached it, so it is no echo of that send.
    std::function<size_t()> hostBytesWaiting;
    void DumpNote(std::string_view text);
    void DumpTimeStamp(bool force);
    // Writes the pending line and ends an open run of characters with its closing quote.
    void CloseCharRun();

    // The trace switches.
    uint32_t m_bTiming = 1;
    uint32_t m_bInDbg = 0;
    uint32_t m_bOutDbg = 0;
    uint32_t m_bClassDbg = 0;
    uint32_t m_bUdpDbg = 0;
    uint32_t m_bRwmDbg = 0;
    uint32_t m_bTrace = 0;
    uint32_t m_bBinDbg = 0;
    uint32_t m_bDwmBinDbg = 0;

    std::array<std::string, 2> m_pszFile;
    std::string m_pszLastFile;
    uint32_t m_bFirstOpenDone = 0;
    uint16_t m_wSlowMs = 20;
    std::string m_strCmdLine;
    std::string m_strStamp;
    uint64_t m_dwMark = 0;  // milliseconds of the steady clock plus one; 0 = not yet taken
    uint32_t m_bLastOpt = 0;

    // Set by the start-up sequence: the instance number, the version text, the client id.
    uint32_t m_nwin = 1;
    std::string m_strVersion;
    std::array<uint8_t, 6> m_clientSerial{};

    // When set, lines are drawn there instead of written (x, y, text).
    std::function<void(int, int, const std::string &)> m_pOutWnd;
    int m_nOutX = 0, m_nOutY = 0;
    // How CloseFiles shows a closed file; none shows nothing.
    std::function<void(const std::string &)> m_showFile;
    // The demo recordings that the record switches start; saveDemoAs asks where a stopped one
    // goes (none: it keeps its numbered name).
    DemoRecorder m_demos;
    DemoRecorder::SaveAs m_saveDemoAs;
    // The clock in milliseconds; tests set their own.
    std::function<uint64_t()> m_clock;

private:
    FILE *OpenChannelFile(int channel);
    void writeRunHeader(FILE *f);
    void writeDumpHeader(int channel);
    uint64_t now() const;

    COptionWords *m_options = nullptr;
    // The option word while none is attached.
    uint32_t m_ownOptions = 0;
    std::array<FILE *, 2> m_File{};
    std::array<uint32_t, 2> m_bDumpOpen{};
    std::array<std::string, 2> m_strPending;
    std::array<std::string, 2> m_channelInfo;
    int m_nSection = NoSection;
    uint32_t m_dwSectionBytes = 0;
    bool m_bCharRun = false;
    bool m_bQuoteClosed = true;
    // The last send, not yet answered by the host, and how much of what comes next was on its
    // way before it.
    std::string m_unechoed;
    size_t m_sentBeforeEcho = 0;

    void dumpEchoed(std::span<const uint8_t> received);
    void maskUnechoed();
};

extern CDebug theDebug;

// True when a debug switch was given on the command line or bit 2 of the diagnostic level is
// set.
bool IsDiagnosticMode(bool commandLineDebug, uint16_t debugLevel);

// TRUE when the file is missing or empty, or the user lets it be started afresh.
bool ConfirmOverwriteFile(const std::string &file);

// Writes one emulation command into the channel-0 dump. block is the command's parameter
// block; source and target are the file names an FTX_SEND or FTX_REC block refers to.
void DebugDump(uint8_t code, std::span<const uint8_t> block, int section, std::string_view source = {},
               std::string_view target = {});

} // namespace app
