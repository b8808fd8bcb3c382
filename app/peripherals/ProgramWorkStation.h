// The program's work station for the remote GUI's station, clipboard, help, capture and printer
// commands: the application's values, the main frame's terminal view and its extended
// functions, the desktop's clipboard and pointer, and the help browser.
#pragma once

#include "platform/message.h"
#include "remotegui/WorkStation.h"
#include "shell/ui/CHelpBrowserDlg.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <QPointer>

class QWidget;

namespace remotegui {
class CDwm;
}
namespace terminal {
class EmuClass;
}
namespace terminal::ui {
class COrvexwsView;
}
namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class FrameSession;

// What the program's side of the remote GUI asks of the main frame and of the application.
struct RemoteGuiLinks {
    // The parent of its windows and boxes, and the target of its messages.
    QWidget &frame;
    platform::TargetId frameId;
    COrvexwsAppCore &app;
    std::function<FrameSession *()> session;
    std::function<terminal::ui::COrvexwsView *()> view;
    // The application's emulation engine (none without one) and its send path.
    std::function<terminal::EmuClass *()> engine;
    std::function<void(std::span<const uint8_t>)> send;
};

// "Frame Info" setting: the host may read the clipboard even while none of its forms has the
// focus.
inline constexpr const char *kClipboardReadSetting = "DWM Clipboard Read";

class ProgramWorkStation final : public remotegui::WorkStation {
public:
    // live: the remote GUI's running executor, none while there is none.
    ProgramWorkStation(const RemoteGuiLinks &links, std::function<remotegui::CDwm *()> live);
    // The help window holds the help cache: it goes first.
    ~ProgramWorkStation() override;

    uint32_t InstanceHandle() const override;
    uint32_t OwnAddress() const override;
    uint16_t CompatVersion() const override;
    uint16_t StationVersion() const override;
    uint32_t RemoteGuiOptions2() const override;
    bool IsSpanishKeyboard() const override;
    std::optional<remotegui::ScreenCells> PointerCells() const override;
    remotegui::PointerState Pointer() const override;
    bool MovePointerToCell(int column, int row) override;
    bool RunEmulationCommand(int command, terminal::EmuData &block) override;
    int32_t RunFtx(const terminal::EmuData &block, int direction, bool wait) override;
    int32_t ExecuteWinApp(const terminal::EmuData &block, const std::string &verb, const std::string &parameters,
                          const std::string &folder) override;
    bool Emulate(std::span<const uint8_t> bytes) override;
    std::optional<bool> ExtFunction(int function, std::vector<uint8_t> payload, std::string &reply) override;
    std::optional<std::string> PrinterNameAnswer() override;
    bool MayReadClipboard() const override;
    std::optional<std::string> ClipboardText(unsigned format) override;
    size_t SetClipboardText(const std::string &text, unsigned format) override;
    std::optional<std::string> CachedFile(const std::string &hostFile, const std::array<uint8_t, 18> &record) override;
    bool IsInCache(const std::string &localFile) const override;
    std::optional<std::string> NewCacheFile(const std::string &extension) override;
    void DiscardCacheFile(const std::string &localFile) override;
    void ShowHelpPage(const std::string &localFile, const std::string &hostFile) override;
    void ShowMissingHelpPage(const std::string &hostFile) override;
    bool OpenWebAddress(const std::string &address) override;

private:
    std::filesystem::path cacheFolder() const;
    // The one help window, in place of the one shown before.
    CHelpBrowserDlg *OpenHelpWindow(const std::string &localFile, const std::string &hostFile);

    const RemoteGuiLinks &m_links;
    std::function<remotegui::CDwm *()> m_live;
    // The links of a host's help page become files of the live session's cache.
    HelpFileCache m_helpCache;
    QPointer<CHelpBrowserDlg> m_help;
    bool m_pointerTraced = false;
};

} // namespace app::ui
