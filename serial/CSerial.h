// The serial line of a session: a COM port opened by its device, its settings, and one reader
// thread that fills the main frame's receive buffer and posts WM_COMMNOTIFY. The main thread
// writes, reads itself while the reader is held (file transfer), and releases the buffer once
// it has taken the bytes. It is also a transfer::SerialLine, so ZMODEM runs on it.
#pragma once

#include "serial/Dcb.h"
#include "serial/PortSettings.h"
#include "transfer/SerialLine.h"

#include "platform/message.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace serial {

// Posted by the reader thread when the line fails (hang-up, device gone, read error), with the
// report as the message's text; the line is no longer connected then.
inline constexpr platform::MessageId WM_SERIALLINEERROR = platform::WM_USER + 2620;

// Capacity of the main frame's receive buffer.
inline constexpr size_t kReceiveBufferSize = 10000;

// Operations named in the line's error reports.
enum class LineOp { Open = 0, ReadSettings = 1, ApplySettings = 2, Read = 3, Write = 4, TestRead = 5 };

// What the line needs of the program. Main thread only.
class LineHost {
public:
    virtual ~LineHost() = default;
    virtual void showError(const std::string &report) = 0;
    // The settings dialog on a working copy of the settings and of the device the port stands
    // for; false when it was cancelled.
    virtual bool runSettingsDialog(unsigned port, DCB &dcb, bool &disabled, std::string &device) = 0;
    // The program's own settings: port status and device of each port.
    virtual SettingsLocation &appSettings() = 0;
    // The window that receives WM_COMMNOTIFY; 0 when there is none.
    virtual platform::TargetId mainWindow() const = 0;
    // The receive buffer the reader fills; it lives as long as the line.
    virtual std::span<uint8_t> receiveBuffer() = 0;
};

class CSerial final : public transfer::SerialLine {
public:
    // Opens and prepares COM port `port`; settings from `location` (none: the defaults). The
    // dialog is shown when a setting is missing, unless neverShowDialog. Check IsConnected.
    CSerial(unsigned port, SettingsLocation *location, bool neverShowDialog, LineHost &host);
    // The line of a connected modem call: `handle` (which the line owns from now on) as the
    // call driver set it up; no settings are loaded, applied or saved. Port number 0.
    CSerial(int handle, std::string device, LineHost &host);
    ~CSerial() override;
    CSerial(const CSerial &) = delete;
    CSerial &operator=(const CSerial &) = delete;

    bool IsConnected() const { return m_bIsConnected.load(); }
    unsigned port() const { return m_nPort; }
    const std::string &device() const { return m_device; }
    // Why the line did not open (in words), empty when it did.
    const std::string &openError() const { return m_openError; }

    bool StartWatchThread();
    // The main thread took the bytes of the last WM_COMMNOTIFY: the reader may fill the buffer again.
    void ReleaseReceiveBuffer();
    // Holds the reader between passes (nested); once a hold returns no read of the reader is in flight.
    void HoldReader(bool hold);

    // Reads what waits, at most the low 16 bits of length (1000 when they are 0).
    size_t ReadComChar(uint8_t *buffer, uint32_t length);
    // Writes all bytes within the line's write time-out; the count written.
    size_t WriteComChar(const uint8_t *data, size_t length);
    size_t GetInputBufCount() const;
    void FlushCom();

    // Settings (the dialog only with showDialog; false only when it was cancelled).
    bool ConfigureCom(bool showDialog, bool save);
    bool LoadComCfg();
    void SaveComCfg();
    int GetFlowControl();
    bool IsXonXoff() { const int c = GetFlowControl(); return c == 2 || c == 5; }
    uint32_t GetBaudRate() const;
    std::string GetComDescription();
    const DCB &dcb() const { return m_dcb; }
    bool IsDisabled() const { return m_bDisabled; }

    // The read test of the diagnostics, in words: the line's error counters and modem lines
    // (where the device keeps them), what waits, and one byte read at once.
    std::string TestRead();

    // The line-error report of an operation: heading, error, port description.
    std::string FormatError(LineOp op, const std::string &detail);

    // transfer::SerialLine (main thread, reader held).
    int read(uint8_t *buf, size_t max, int timeoutMs) override;
    bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) override;
    void purge() override { FlushCom(); }
    uint32_t speed() const override { return GetBaudRate(); }

private:
    // What the reader thread shares; it outlives the line when the thread would not end in time.
    struct Shared;
    bool open();
    bool applyDcb(std::string &reason);
    static void CommWatchProc(std::shared_ptr<Shared> shared);
    void fail(const std::string &report);

    unsigned m_nPort;
    LineHost &m_host;
    SettingsLocation *m_location;
    std::string m_device;
    std::string m_openError;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    std::atomic<bool> &m_bIsConnected;
    std::atomic<bool> &m_bRxPosted;
    DCB m_dcb;
    bool m_bDisabled = false;
};

} // namespace serial
