// Coordination of the instances that run at once: the shared 4096-byte block
// "chkqpfdllmemfilemap" lists every running instance, counts the instances that use each
// profile file, hands out instance numbers and colour slots, and names the holder of the
// inter-instance lock. Each operation reads the block, works on its in-memory copy and writes
// the whole text back, all under the block's lock, so that two instances never lose each
// other's change.
#pragma once

#include "shell/InstanceBlockText.h"

#include "platform/message.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CMapInstance;

namespace platform {
class NamedLock;
class SharedMemory;
} // namespace platform

namespace app {

// Where a main window lies, in the layout of a window placement record (44 bytes on the
// original system): its show command, its minimised and maximised positions and its normal
// rectangle.
struct InstancePlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const InstancePlacement &) const = default;
};

class CInstanceBlock {
public:
    // Sends (wait) or posts a message to another instance's main window; false when it failed.
    using SendToWindow = std::function<bool(uint32_t window, uint32_t message, uintptr_t wParam, bool wait)>;
    // The title of an instance's main window; empty when it has none or it cannot be seen.
    // The placement of an instance's main window, when it can be had.
    using WindowPlacementOf = std::function<std::optional<InstancePlacement>(uint32_t window)>;
    // Moves a main window to a placement (a newly registered instance's window).
    using PlaceWindow = std::function<void(uint32_t window, const InstancePlacement &placement)>;

    static constexpr std::string_view kBlockName = "chkqpfdllmemfilemap";
    static constexpr std::string_view kBlockLock = "SHMEM_SMPHR";
    static constexpr std::string_view kProfilesLock = "SMPHR_SHARED_QPFS";
    static constexpr std::string_view kPurgeLock = "SHAUXMEM_SMPHR";
    // The locks are held for one parse and one rewrite of a few kilobytes; running out means a
    // holder is stuck.
    static constexpr std::chrono::milliseconds kLockTimeout{10000};
    static constexpr uint32_t WM_CLOSEREQUEST = 0x400 + 2568;
    static constexpr uint32_t WM_ENABLE = platform::WM_ENABLE;

    // Opens (or creates and initialises) the block and its locks. Without the block every
    // operation finds nothing; lastError() tells why.
    explicit CInstanceBlock(std::string appName = "OrvexWS");
    ~CInstanceBlock();
    CInstanceBlock(const CInstanceBlock &) = delete;
    CInstanceBlock &operator=(const CInstanceBlock &) = delete;

    const std::string &lastError() const { return m_lastError; }

    void setSender(SendToWindow send) { m_send = std::move(send); }
    void setWindowPlacement(WindowPlacementOf placement) { m_placement = std::move(placement); }
    void setWindowPlacer(PlaceWindow place) { m_place = std::move(place); }
    // How far each new window is moved from the first one: a caption button's width, a caption's height.
    void setCascadeStep(int right, int down) { m_cascadeRight = right, m_cascadeDown = down; }
    // Shown for every entry that purging removes (the generic debug option), when set.
    void setPurgeReport(std::function<void(const std::string &)> report) { m_purgeReport = std::move(report); }
    // The instance table whose slots purging frees.
    void setInstanceTable(CMapInstance *table) { m_table = table; }

    // The in-memory copy as last loaded.
    const InstanceBlockContents &copy() const { return m_copy; }

    bool LoadInstanceBlock();

    // Whether the instance of this main window still runs (it holds its running lock).
    bool IsInstanceAlive(uint32_t window) const { return isAlive(window); }

    const CInstance *FindInstanceByWnd(uint32_t window) const;
    // Profiles are the same when their paths agree, ignoring case, up to the first dot of the
    // file name ("A.QPF" and "a.tmp" of one folder are one profile). A dot in a folder name
    // does not cut: folders such as "~/.config" are common here.
    uint32_t FindInstanceByProfile(std::string_view profile);
    static bool SameProfile(std::string_view a, std::string_view b);
    int CountServerSessions(std::string_view address, uint16_t clientId);
    bool FindLocalSession(uint16_t hostPid, uint16_t windowInstance, std::string_view address);
    uint32_t GetLockHwnd();
    uint16_t GetQpfUseCount(std::string_view profile);
    // With a window: the placement of its entry's window (of the last entry's when it has
    // none); without: the first entry's window moved by one cascade step, show command 0.
    // All zero but the length when the list is empty or the placement cannot be had.
    InstancePlacement GetCascadePlacement(uint32_t window);
    // A placement's normal rectangle as another instance answers WM_QUERYPLACEMENT: left, top,
    // right and bottom as signed 16-bit fields, lowest first; 0 stands for none.
    static platform::LResult PackPlacement(const InstancePlacement &placement);
    static std::optional<InstancePlacement> UnpackPlacement(platform::LResult packed);

    // A window without an entry is first placed by GetCascadePlacement, then listed.
    bool RegisterInstance(std::string_view profile, std::string_view server, std::string_view address,
                          uint16_t port, std::string_view keyboard, uint32_t window, uint16_t windowInstance,
                          uint16_t hostPid, uint16_t clientId);
    // Texts given as none and a zero port keep the entry's values.
    bool UpdateInstance(std::optional<std::string_view> profile, std::optional<std::string_view> server,
                        std::optional<std::string_view> address, uint16_t port,
                        std::optional<std::string_view> keyboard, uint32_t window, uint16_t windowInstance,
                        uint16_t hostPid, uint16_t clientId, uint32_t connected);
    bool RemoveInstance(uint32_t window);
    // The number of live entries left; -1 when the block could not be had.
    int PurgeDeadInstances();
    bool SetLockHwnd(uint32_t window);
    // The counter before the increment; 0 when there is no block.
    int32_t NextInstanceCounter(bool increment);
    bool AddQpfUse(std::string_view profile, int delta);
    bool SetQpfUseCount(std::string_view profile, uint16_t count);

    // WM_CLOSEREQUEST to every listed window but except: sent and waited for when except is
    // given, else posted.
    void BroadcastCloseRequest(uint32_t except);
    // Enables or disables every listed window but except (while a modal dialog must block all
    // instances).
    void EnableInstanceWindows(uint32_t except, bool enable);

    // The lowest slot no entry has, or the block's last one moved on modulo 16 when all are
    // taken; it becomes the block's last slot.
    static uint8_t TakeFreeColourSlot(InstanceBlockContents &contents);

private:
    // Runs change on the copy between a load and a save, all under the block's lock; the
    // block is written only when change returns true.
    bool modify(const std::function<bool(InstanceBlockContents &)> &change);
    bool loadLocked();
    bool saveLocked();
    bool isAlive(uint32_t window) const;
    InstancePlacement cascadeFrom(const InstanceBlockContents &contents, uint32_t window) const;

    std::string m_appName;
    std::unique_ptr<platform::SharedMemory> m_block;
    std::unique_ptr<platform::NamedLock> m_blockLock;
    std::unique_ptr<platform::NamedLock> m_profilesLock;
    std::unique_ptr<platform::NamedLock> m_purgeLock;
    InstanceBlockContents m_copy;
    SendToWindow m_send;
    WindowPlacementOf m_placement;
    PlaceWindow m_place;
    std::function<void(const std::string &)> m_purgeReport;
    int m_cascadeRight = 24, m_cascadeDown = 24;
    CMapInstance *m_table = nullptr;
    std::string m_lastError;
};

} // namespace app
