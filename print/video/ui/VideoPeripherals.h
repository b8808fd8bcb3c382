// The terminal view's peripherals with video windows: the host's video functions open, show,
// hide, preview and close numbered video windows in the view and capture frames and films in
// them; everything else goes on to the peripherals given. The camera switches on for the host
// only with the profile's permission, and the program shows its indicator while a host's video
// window is open. The driver's format and compression dialogs have no counterpart here: both
// show the device's own format list.
#pragma once

#include "print/video/ui/CVideoWnd.h"
#include "terminal/ui/HostPeripherals.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace video::ui {

struct VideoServices {
    // A new source for device `driver` (the camera in the program, generated frames in tests).
    std::function<std::unique_ptr<VideoSource>()> newSource;
    // The device names 0-9 the host's driver list shows (empty: no device).
    std::function<std::vector<std::string>()> deviceNames;
    CaptureHost &host;
    std::filesystem::path captureFolder;
    // The view the windows are placed in and its cell size.
    std::function<QWidget *()> view;
    std::function<QSize()> cellSize;
    std::function<void(const std::vector<std::string> &formats)> showFormats;
    // On while the host has a video window open.
    std::function<void(bool on)> cameraIndicator;
};

class VideoPeripherals final : public terminal::ui::HostPeripherals {
public:
    VideoPeripherals(VideoServices services, terminal::ui::HostPeripherals &rest);
    ~VideoPeripherals() override;

    // Functions 27-35; the capture files are made by the window in the capture folder, so the
    // view's confined name is not needed.
    bool Video(int function, std::span<const uint8_t> payload, const std::filesystem::path &file) override;
    std::string VideoDrivers() override { return VideoDriverList(m_services.deviceNames()); }
    CVideoWnd *FindVideoWnd(uint32_t number) const;
    // The video windows keep their place in cells when the view's font changes.
    void CellSizeChanged(QSize cell) override;
    void CloseSessionWindows() override;

    uint16_t RunTransfer(const terminal::ui::TransferJob &job) override { return m_rest.RunTransfer(job); }
    bool RunTransferDialog(const terminal::ui::TransferJob &job) override { return m_rest.RunTransferDialog(job); }
    bool ReceiveBatch(int protocol) override { return m_rest.ReceiveBatch(protocol); }
    bool StartPrintJob(const terminal::EmuData *block) override { return m_rest.StartPrintJob(block); }
    void WritePrintData(std::span<const uint8_t> bytes) override { m_rest.WritePrintData(bytes); }
    void EndPrintJob(const terminal::EmuData *block) override { m_rest.EndPrintJob(block); }
    bool IsPrinting() const override { return m_rest.IsPrinting(); }
    bool FetchHostFile(const std::string &hostName, const terminal::ui::HostFileInfo &info, uint8_t conversion,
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
    bool OpenPicture(const terminal::ui::PictureRequest &request) override { return m_rest.OpenPicture(request); }
    bool ClosePicture(uint32_t number) override { return m_rest.ClosePicture(number); }
    std::vector<std::string> Printers() override { return m_rest.Printers(); }
    std::string DefaultPrinter() override { return m_rest.DefaultPrinter(); }
    int AddHardCopy(print::CDib image) override { return m_rest.AddHardCopy(std::move(image)); }

private:
    // The view owns the window as its child and may delete it first (when it closes).
    struct Window {
        ~Window() { delete wnd; }
        std::unique_ptr<VideoSource> source;
        QPointer<CVideoWnd> wnd;
    };
    bool OpenVideoWnd(std::span<const uint8_t> payload);
    bool CloseVideoWnd(uint32_t number);

    VideoServices m_services;
    terminal::ui::HostPeripherals &m_rest;
    std::map<uint32_t, std::unique_ptr<Window>> m_windows;
};

} // namespace video::ui
