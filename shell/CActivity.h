// Activity bits of long operations, the window-state bits, and the prompts that remember a
// user's wish not to be asked again. While bits 0x1, 0x2 or 0x40000 are set, close and quit
// requests are held back or the user is asked whether to stop; an exit asked for during bit
// 0x8 is carried out when the bit ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class NamedLock;
}

namespace app {

class CSettingsStore;
class CInstanceBlock;
class LockWaitHost;

namespace activity {
inline constexpr uint32_t kHostProgram = 0x1, kDemoReplay = 0x2, kSessionClosing = 0x4, kBusy = 0x8,
                          kSocketClose = 0x10, kStateChange = 0x20, kReceiving = 0x40, kSession = 0x1000,
                          kDisconnecting = 0x2000, kEmulation = 0x4000, kExiting = 0x8000, kMediaWait = 0x40000;
} // namespace activity

namespace wm {
inline constexpr uint32_t WM_CLOSE = 0x10, WM_QUIT = 0x12, WM_CHAR = 0x102, WM_USER = 0x400;
inline constexpr uint32_t WM_CLOSEREQUEST = WM_USER + 2568, WM_SAFEEXIT = WM_USER + 2574;
} // namespace wm

class CActivity {
public:
    // A box with an optional "do not ask again" check box; nothing when the box type cannot be
    // shown that way. The default is the library's box, with the check box when one is asked for.
    using CheckBox = std::function<std::optional<int>(const std::string &text, const std::string &caption,
                                                      unsigned type, const std::string *checkText, bool *checked)>;
    // The unsupported-function dialog; true when its "do not show again" box was checked.
    using UnsupportedDialog = std::function<bool(const std::string &text, const std::string &detail, int n1, int n2)>;

    explicit CActivity(CSettingsStore *settings = nullptr);
    ~CActivity();

    void SetActivity(uint32_t bits, bool on, const char *text = nullptr, int *cancelFlag = nullptr);
    uint32_t IsActivity(uint32_t mask, bool noteExit = false);
    bool AskToStopActivity();
    bool FilterWhileBusy(uint32_t message, bool ask);

    bool IsWndState(uint16_t mask) const { return (m_wWndState & mask) != 0; }
    uint16_t GetWndState() const { return m_wWndState; }
    void SetWndState(uint16_t mask, bool on) { m_wWndState = on ? m_wWndState | mask : m_wWndState & ~mask; }
    void ResetWndState();

    bool LockDisconnecting(bool take);

    int ExtMsgBox(const std::string &text, std::string_view promptKey, unsigned type, std::string_view caption,
                  int *dontAsk, const std::string *checkText);
    int ExtMsgBoxYesNo(const std::string &text, std::string_view promptKey, bool defaultYes, std::string_view caption,
                       int *dontAsk, const std::string *checkText);
    int PromptQWindowsPreferred(std::string_view name, bool defaultYes);
    void WarnUnsupported(const std::string &text, const std::string &detail, int n1, int n2, uint32_t bit,
                         uint32_t *word);

    uint32_t m_dwActivity = 0;
    std::string m_strActivityText;
    int *m_pCancelFlag1 = nullptr;
    int *m_pCancelFlag40000 = nullptr;
    bool m_bExitRequested = false;
    uint16_t m_wWndState = 0;

    // Wiring to the rest of the program.
    std::function<bool()> hasMainWindow;
    std::function<void(uint32_t message)> postToMainWindow;
    std::function<bool()> mouseSelectionMode;
    std::function<void()> resetEmulationState;
    CheckBox checkBox;
    UnsupportedDialog unsupportedDialog;
    uint32_t *genOptions = nullptr;
    LockWaitHost *lockHost = nullptr;
    CInstanceBlock *instances = nullptr;
    bool verboseTrace = false;

private:
    CSettingsStore *m_settings;
    std::unique_ptr<platform::NamedLock> m_disconnecting;
    bool m_asking = false;
};

} // namespace app
