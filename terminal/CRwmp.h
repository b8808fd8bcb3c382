// The RWM executor of the terminal view: runs the host's command frames (host text windows,
// the transfer data buffer, configuration, keep-alive, disconnect) and answers each with a
// frame on the session's send path. On serial lines it is also the carrier of the packet
// protocol: a request leaves as an answer frame with code 101 and its answer comes back as
// command 1000. No widgets: what it needs of the view and the application is RwmpHost.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "terminal/RwmFrames.h"

namespace terminal {

// Commands of the host's frames.
enum RwmCommand : uint16_t {
    rwmCFG = 0, rwmGETBUF = 1, rwmFREEBUF = 2, rwmREADBUF = 3, rwmWRITEBUF = 4, rwmINIT = 5,
    rwmFINISH = 6, rwmOPEN = 7, rwmCLOSE = 8, rwmSELECT = 9, rwmREFRESH = 10, rwmMOVE = 11,
    rwmCOPY = 12, rwmERASE = 14, rwmLOCATE = 15, rwmSETFRM = 16, rwmCLIP = 17, rwmGETSTR = 18,
    rwmTITLE = 19, rwmERROR = 21, rwmGETWIN = 22, rwmGETTER = 23, rwmGETSES = 24,
    rwmGETSTAT = 25, rwmSPACE = 26, rwmSCROLL = 27, rwmGETW = 28, rwm_ERROR = 29,
    rwmINVERT = 31, rwmDEVICE = 33, rwmMOUSE_AT = 40, rwmRESIZE = 41,
    rwmUDP_ANSWER_PACKET = 1000, rwmKEEPALIVE = 1001, rwmDISCONNECT = 1002, rwmPENDING = 1003,
};

// The packet layer's waiter for an answer: wakes with 1 after a data-buffer command, with 0
// after a resynchronisation.
class RwmPacketWaiter {
public:
    virtual ~RwmPacketWaiter() = default;
    virtual void PacketSignal(int code) = 0;
};

// The output window's screen as the screen-size notice reports it.
struct RwmScreen {
    uint16_t cols, rows;
    int32_t window;
    uint16_t cursorCol, cursorRow;
};

class RwmpHost {
public:
    virtual ~RwmpHost() = default;
    // The session's emulation send path; false when the bytes did not leave.
    virtual bool EmulationSend(std::span<const uint8_t> bytes) = 0;
    virtual RwmLink link() const = 0;
    virtual uint64_t tickMs() const = 0;
    // Pacer: blocks for the time given. Pending: waits while the application keeps working.
    virtual void SleepMs(uint32_t ms) = 0;
    virtual void DelayPumping(uint32_t ms) = 0;
    virtual void Trace(std::string_view /*text*/) {}

    // The view's window-number registry; each returns the registry's answer (0 done). A
    // failing command reports its error code through CRwmp::SetResult.
    virtual int32_t OpenChild(std::span<const uint8_t, 16> params) = 0;
    virtual void KillChildren() = 0;
    virtual int SelectChild(int32_t window, int mode) = 0;
    virtual int ShowChildUpdated(int32_t window, int mode) = 0;
    virtual int RefreshWnd(int32_t window) = 0;
    virtual int MoveChild(int32_t window, int col, int row) = 0;
    virtual int HideChild(int32_t window) = 0;
    virtual bool IsRegistered(int32_t window) const = 0;
    // The output window's screen; none when there is no output window.
    virtual std::optional<RwmScreen> OutputScreen() const = 0;

    virtual uint8_t ownAddressFirstByte() const { return 0; }
    virtual uint8_t instanceLow() const { return 0; }
    // The file transfer's progress window, when there is one: the percentage of the buffer
    // moved. False when no progress window exists.
    virtual bool TransferProgress(unsigned /*percent*/) { return false; }
    // WM_DISCONNECTSESSION with 1 to the main frame.
    virtual void DisconnectSession() = 0;
};

class CRwmp {
public:
    // The largest transfer buffer the host may ask for; a bigger GETBUF answers 3.
    static constexpr uint32_t kDataBufferMax = 64u << 20;
    static constexpr size_t kReadMax = 3996, kWriteMax = 3992;
    static constexpr size_t kPacketMax = kRwmFrameMax - kRwmHeader;

    explicit CRwmp(RwmpHost &host);

    // One collected WM_CMD frame (introducer, check result, header and data).
    void Execute(std::span<const uint8_t> collected);
    // A window command's error code becomes the answer's result.
    void SetResult(uint16_t code) { m_answerResult = code; }

    bool SendAnswer(std::span<const uint8_t> data, uint8_t code, uint16_t result);
    void SendReply(std::span<const uint8_t> data, uint8_t code, uint16_t result, uint8_t options);
    void SendConfig(uint8_t code);
    void Resynchronise();
    void ScrSizeChange();
    void Pacer();

    // Packet carrier.
    bool SendPacket(std::span<const uint8_t> data, int blockLevel, RwmPacketWaiter *waiter);
    size_t GetAnswerPacket(std::span<uint8_t> destination, std::span<const uint8_t> *dataBuffer);
    void ClearPacket();
    bool GetPendingAnswer(bool take);
    void MarkSendTime() { m_lastSend = m_host.tickMs(); }
    void MarkCharReceived();
    bool LastCarRec() const;
    int KeepAlive() { return 1; }
    // The packet layer's waiter is going away.
    void ForgetWaiter(const RwmPacketWaiter *waiter);

    // What the host wrote into the data buffer (a host listing on a serial line); the buffer is
    // freed with it. None while no buffer is held.
    std::optional<std::vector<uint8_t>> TakeListing();
    void FreeDataBuf() { m_dataBuffer.clear(); m_dataBuffer.shrink_to_fit(); }

    bool active() const { return m_active; }
    void SetInactive() { m_active = false; }

private:
    void run(const RwmCommandFrame &frame);
    void answerData(std::span<const uint8_t> bytes);
    void getBuf(std::span<const uint8_t> data);
    void readBuf(std::span<const uint8_t> data);
    void writeBuf(std::span<const uint8_t> data);
    // The buffer's range for READBUF and WRITEBUF; none after answering 101 or 103.
    std::optional<std::pair<uint32_t, size_t>> bufferRange(uint32_t offset, uint32_t size, size_t cap);
    void showProgress(uint32_t offset, size_t n);
    void notImplemented(uint16_t command, int32_t window);

    RwmpHost &m_host;
    std::unique_ptr<std::array<uint8_t, kRwmAnswerBuffer>> m_answer;
    uint16_t m_answerLength = 0;
    uint16_t m_answerResult = 0;
    bool m_active = false;
    uint8_t m_expected = 0;
    std::optional<RwmScreen> m_reported;
    std::vector<uint8_t> m_packet; // the last command-1000 frame, header and data
    std::array<uint8_t, 12> m_config;
    std::vector<uint8_t> m_dataBuffer;
    RwmPacketWaiter *m_waiter = nullptr;
    uint64_t m_lastSend = 0;
    uint64_t m_lastChar = 0;
    bool m_pending = false;
    bool m_answered = false;
};

} // namespace terminal
