// A link of the program's chain of the terminal view's peripherals: what it does not serve
// itself goes on to the next one.
#pragma once

#include "terminal/ui/HostPeripherals.h"

namespace terminal::ui {

class ForwardingPeripherals : public HostPeripherals {
public:
    explicit ForwardingPeripherals(HostPeripherals &rest) : m_rest(rest) {}

    uint16_t RunTransfer(const TransferJob &job) override { return m_rest.RunTransfer(job); }
    bool RunTransferDialog(const TransferJob &job) override { return m_rest.RunTransferDialog(job); }
    bool ReceiveBatch(int protocol) override { return m_rest.ReceiveBatch(protocol); }
    bool StartPrintJob(const EmuData *block) override { return m_rest.StartPrintJob(block); }
    void WritePrintData(std::span<const uint8_t> bytes) override { m_rest.WritePrintData(bytes); }
    void EndPrintJob(const EmuData *block) override { m_rest.EndPrintJob(block); }
    bool IsPrinting() const override { return m_rest.IsPrinting(); }
    bool FetchHostFile(const std::string &hostName, const HostFileInfo &info, uint8_t conversion,
                       std::filesystem::path &local) override
    {
        return m_rest.FetchHostFile(hostName, info, conversion, local);
    }
    std::optional<std::filesystem::path> HostFileCopy(const std::string &hostName) override
    {
        return m_rest.HostFileCopy(hostName);
    }
    bool ReturnHostFile(const std::filesystem::path &local, const std::string &hostName, uint8_t conversion) override
    {
        return m_rest.ReturnHostFile(local, hostName, conversion);
    }
    bool OpenPicture(const PictureRequest &request) override { return m_rest.OpenPicture(request); }
    bool ClosePicture(uint32_t number) override { return m_rest.ClosePicture(number); }
    bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) override
    {
        return m_rest.Video(function, payload, file);
    }
    std::string VideoDrivers() override { return m_rest.VideoDrivers(); }
    std::vector<std::string> Printers() override { return m_rest.Printers(); }
    std::string DefaultPrinter() override { return m_rest.DefaultPrinter(); }
    int AddHardCopy(print::CDib image) override { return m_rest.AddHardCopy(std::move(image)); }
    void CellSizeChanged(QSize cell) override { m_rest.CellSizeChanged(cell); }
    void CloseSessionWindows() override { m_rest.CloseSessionWindows(); }

private:
    HostPeripherals &m_rest;
};

} // namespace terminal::ui
