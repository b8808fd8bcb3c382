// Coordination of the instances that run at once: the shared 4096-byte block
// "chkqpfdllmemfilemap" lists every running instance, counts the instances that use each
// profile file, hands out instance numbers and colour slots, and names the holder of the
// inter-instance lock. Each operation reads the block, works on its in-memory copy and writes
// the whole text back, all under the block's lock, so that two instances never lose each
// other's change.
#pragma once

#include "app/InstanceBlockText.h"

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

class CInstanceBlock {
public:
    // Whether the instance whose main window is this handle still runs.
    using WindowAlive = std::function<bool(uint32_t window)>;
    // Sends (wait) or posts a message to another instance's main window; false when it failed.
    using SendToWindow = std::function<bool(uint32_t window, uint32_t message, bool wait)>;

    static constexpr std::string_view kBlockName = "chkqpfdllmemfilemap";
    static constexpr std::string_view kBlockLock = "SHMEM_SMPHR";
    static constexpr std::string_view kProfilesLock = "SMPHR_SHARED_QPFS";
    static constexpr std::string_view kPurgeLock = "SHAUXMEM_SMPHR";
    // The locks are held for one parse and one rewrite of a few kilobytes; running out means a
    // holder is stuck.
    static constexpr std::chrono::milliseconds kLockTimeout{10000};
    static constexpr uint32_t WM_CLOSEREQUEST = 0x400 + 2568;

    // Opens (or creates and initialises) the block and its locks. Without the block every
    // operation finds nothing; lastError() tells why.
    explicit CInstanceBlock(std::string appName = "OrvexWS");
    ~CInstanceBlock();
    CInstanceBlock(const CInstanceBlock &) = delete;
    CInstanceBlock &operator=(const CInstanceBlock &) = delete;

    bool isMapped() const { return m_block != nullptr; }
    const std::string &lastError() const { return m_lastError; }

    void setWindowAlive(WindowAlive alive) { m_alive = std::move(alive); }
    void setSender(SendToWindow send) { m_send = std::move(send); }
    // The instance table whose slots purging frees.
    void setInstanceTable(CMapInstance *table) { m_table = table; }

    // The in-memory copy as last loaded.
    const InstanceBlockContents &copy() const { return m_copy; }

    bool LoadInstanceBlock();
    bool SaveInstanceBlock();

    const CInstance *FindInstanceByWnd(uint32_t window) const;
    uint32_t FindInstanceByProfile(std::string_view profile);
    std::optional<std::string> GetInstanceProfile(size_t index);
    int CountServerSessions(std::string_view address, uint16_t clientId);
    bool FindLocalSession(uint16_t hostPid, uint16_t windowInstance, std::string_view address);
    uint32_t GetLockHwnd();
    uint16_t GetQpfUseCount(std::string_view profile);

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
    // 0x00bbggrr of a free colour slot, now this instance's (slots 0 and 8 give grey).
    uint32_t GetInstanceColor();
    bool AddQpfUse(std::string_view profile, int delta);
    bool SetQpfUseCount(std::string_view profile, uint16_t count);

    // WM_CLOSEREQUEST to every listed window but except: sent and waited for when except is
    // given, else posted.
    void BroadcastCloseRequest(uint32_t except);

    // Lowest colour slot no entry has (the copy's slot moves on modulo 16 when all are taken).
    static uint8_t FindFreeInstanceNumber(InstanceBlockContents &contents);
    static uint32_t IrgbToColor(uint8_t slot);

private:
    // Runs change on the copy between a load and a save, all under the block's lock; the
    // block is written only when change returns true.
    bool modify(const std::function<bool(InstanceBlockContents &)> &change);
    bool loadLocked();
    bool saveLocked();
    bool isAlive(uint32_t window) const;

    std::string m_appName;
    std::unique_ptr<platform::SharedMemory> m_block;
    std::unique_ptr<platform::NamedLock> m_blockLock;
    std::unique_ptr<platform::NamedLock> m_profilesLock;
    std::unique_ptr<platform::NamedLock> m_purgeLock;
    InstanceBlockContents m_copy;
    WindowAlive m_alive;
    SendToWindow m_send;
    CMapInstance *m_table = nullptr;
    std::string m_lastError;
};

} // namespace app
