// The subsystems the host commands hand work to: file transfer, ZMODEM, print capture,
// pictures, video, printers and the host-file cache. The program chains one link per subsystem
// (each serves its own requests and passes the rest on); a request no link serves reaches the
// chain's end (ChainEnd), which refuses it, and the command answers the host with its own
// error form; nothing pretends to have worked.
#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "terminal/EmuData.h"
#include "terminal/FtxFlags.h"
#include "bitmap/CDib.h"

namespace terminal::ui {

// How a host file's bytes are taken on the way: as they are, or as DOS or Windows text.
enum HostFileConversion : uint8_t { kConvertNone = 0, kConvertDos = 1, kConvertWindows = 2 };

// One host-started transfer: the names (PC names already confined to the transfer folder
// unless the dialog runs), the direction (1 host to PC) and the decoded flags.
struct TransferJob {
    std::string source, target;
    int direction = 0;
    bool callerFlag = false; // started by the stream: the runner reports to the host itself
    FtxRequest flags;
};

// What a transfer that cannot run answers.
inline constexpr uint16_t kTransferNotRun = 0xFFFF;

// The 18 bytes by which the host describes one of its files (attributes first).
using HostFileInfo = std::array<uint8_t, 18>;

struct PictureRequest {
    uint16_t number = 0;
    int x = 0, y = 0, width = 0, height = 0; // pixels
    uint16_t flags = 0;
    std::filesystem::path file;
    // The name the host gave the file, which its messages name; empty for a file of the PC.
    std::string hostName;
};

class HostPeripherals {
public:
    virtual ~HostPeripherals() = default;

    // The transfer's result code (0 done).
    virtual uint16_t RunTransfer(const TransferJob &job) = 0;
    // The transfer dialog for an interactive request; false when it cannot run.
    virtual bool RunTransferDialog(const TransferJob &job) = 0;
    // ZMODEM or YMODEM receive of a batch the host sends (protocol 6 or 4).
    virtual bool ReceiveBatch(int protocol) = 0;

    virtual bool StartPrintJob(const EmuData *block) = 0;
    virtual void WritePrintData(std::span<const uint8_t> bytes) = 0;
    virtual void EndPrintJob(const EmuData *block) = 0;
    virtual bool IsPrinting() const = 0;

    // A host file in the local cache; false when it cannot be fetched. info: the host's record
    // of the file (its attributes, time and size), by which a cached copy counts as current;
    // conversion: the text translation on the way (HostFileConversion).
    virtual bool FetchHostFile(const std::string &hostName, const HostFileInfo &info, uint8_t conversion,
                               std::filesystem::path &local) = 0;
    // The local copy FetchHostFile would make of the host file, without fetching it; none when
    // the name makes no copy.
    virtual std::optional<std::filesystem::path> HostFileCopy(const std::string &hostName) = 0;
    // A local copy that FetchHostFile made, sent back over the host file, translated as it was
    // on its way here; false when it did not arrive.
    virtual bool ReturnHostFile(const std::filesystem::path &local, const std::string &hostName,
                                uint8_t conversion) = 0;
    virtual bool OpenPicture(const PictureRequest &request) = 0;
    virtual bool ClosePicture(uint32_t number) = 0;
    // The video functions 27-35 with their payload; capture files are confined by the caller.
    virtual bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) = 0;
    virtual std::string VideoDrivers() = 0; // "%u:%s," per driver
    virtual std::vector<std::string> Printers() = 0;
    virtual std::string DefaultPrinter() = 0;
    // A screen picture queued as a hard copy; the spooler's result (0 failed).
    virtual int AddHardCopy(print::CDib image) = 0;
    // The view's character cell took a new size (pixels): windows placed over the view follow it.
    // Links without such windows have nothing to do.
    virtual void CellSizeChanged(QSize) {}
    // The host session is given up: the windows it opened on the view (pictures, video) close.
    virtual void CloseSessionWindows() {}
};

// The end of a chain: what reaches it no link before it serves. In the program every request
// is served before it (printing ends the chain, behind transfers, pictures and video); a view
// given no chain yet has only this.
class ChainEnd final : public HostPeripherals {
public:
    uint16_t RunTransfer(const TransferJob &) override { return kTransferNotRun; }
    bool RunTransferDialog(const TransferJob &) override { return false; }
    bool ReceiveBatch(int) override { return false; }
    bool StartPrintJob(const EmuData *) override { return false; }
    void WritePrintData(std::span<const uint8_t>) override {}
    void EndPrintJob(const EmuData *) override {}
    bool IsPrinting() const override { return false; }
    bool FetchHostFile(const std::string &, const HostFileInfo &, uint8_t, std::filesystem::path &) override
    {
        return false;
    }
    std::optional<std::filesystem::path> HostFileCopy(const std::string &) override { return std::nullopt; }
    bool ReturnHostFile(const std::filesystem::path &, const std::string &, uint8_t) override { return false; }
    bool OpenPicture(const PictureRequest &) override { return false; }
    bool ClosePicture(uint32_t) override { return false; }
    bool Video(int, std::span<const uint8_t>, const std::filesystem::path &) override { return false; }
    std::string VideoDrivers() override { return {}; }
    std::vector<std::string> Printers() override { return {}; }
    std::string DefaultPrinter() override { return {}; }
    int AddHardCopy(print::CDib) override { return 0; }
};

} // namespace terminal::ui
