// The shared instance block and its operations; see CInstanceBlock.h.
#include "shell/CInstanceBlock.h"

#include "shell/CSettingsStore.h"
#include "support/StrPrintf.h"

#include "platform/namedlock.h"
#include "platform/sharedmem.h"
#include "support/CMapInstance.h"
#include "support/FirstInstance.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace app {

namespace {

// A profile's path without what follows the first dot of its file name.
std::string_view profileStem(std::string_view path)
{
    // The search for the dot starts after the last slash, so "/a.b/X.tmp.QPF" gives "/a.b/X":
    // slash at 4, first dot from 5 on at 6. Without a dot, substr gets npos and keeps the whole
    // path.
    const size_t name = path.rfind('/');
    const size_t dot = path.find('.', name == std::string_view::npos ? 0 : name + 1);
    return path.substr(0, dot);
}

// Profile files of the use counts are one when their paths agree ignoring case.
bool sameProfileFile(std::string_view stored, std::string_view given)
{
    // The stored name went through blockText when it was listed, so only the given one is
    // converted here. Unlike SameProfile, the extension counts: "A.QPF" and "a.tmp" have separate
    // use counts.
    return equalsNoCase(stored, blockText(given));
}

} // namespace

bool CInstanceBlock::SameProfile(std::string_view a, std::string_view b)
{
    // Both sides are converted, so either may be a stored or a raw path. The strings own the text
    // that the stems below only view.
    const std::string x = blockText(a), y = blockText(b);
    return equalsNoCase(profileStem(x), profileStem(y));
}

CInstanceBlock::CInstanceBlock(std::string appName) : m_appName(std::move(appName))
{
    // The block is opened last: a set m_block thus means that all three locks exist too, and it is
    // the only thing the other methods test before they use a lock.
    try {
        m_blockLock = std::make_unique<platform::NamedLock>(kBlockLock);
        m_profilesLock = std::make_unique<platform::NamedLock>(kProfilesLock);
        m_purgeLock = std::make_unique<platform::NamedLock>(kPurgeLock);
        m_block = std::make_unique<platform::SharedMemory>(kBlockName, kInstanceBlockSize);
    } catch (const std::exception &e) {
        m_lastError = e.what();
        m_block.reset();
        return;
    }
    // A new block is all zeros, which reads as the fresh block (counter 1, colour slot 1);
    // its creator writes that text under the lock unless a joiner got there first.
    if (m_block->createdNew()) {
        platform::NamedLockGuard guard(*m_blockLock, kLockTimeout);
        if (guard && m_block->data()[0] == 0) {
            m_copy = InstanceBlockContents{};
            saveLocked();
        }
    }
}

// Defined here because the header only forward-declares NamedLock and SharedMemory, and unique_ptr
// needs the complete types to delete them.
CInstanceBlock::~CInstanceBlock() = default;

bool CInstanceBlock::isAlive(uint32_t window) const
{
    return InstanceWindowExists(m_appName, window);
}

// The caller holds m_blockLock. The text is parsed into a separate result, so a block that cannot
// be parsed leaves m_copy as it was after the last good load.
bool CInstanceBlock::loadLocked()
{
    std::string error;
    auto contents = parseInstanceBlock(m_block->bytes(), &error);
    if (!contents) {
        m_lastError = error;
        return false;
    }
    m_copy = std::move(*contents);
    return true;
}

// The caller holds m_blockLock. The whole text is formatted before the first byte is copied, so
// contents that cannot be formatted leave the shared block unchanged.
bool CInstanceBlock::saveLocked()
{
    std::string error;
    auto text = formatInstanceBlock(m_copy, m_block->size(), &error);
    if (!text) {
        m_lastError = error;
        return false;
    }
    std::memcpy(m_block->data(), text->data(), text->size());
    // Clears the tail, so that a shorter text does not leave the end of a longer one behind it:
    // after 300 bytes of text in 4096, the other 3796 become zero.
    std::memset(m_block->data() + text->size(), 0, m_block->size() - text->size());
    return true;
}

// The lock is given up on return, so m_copy is a snapshot that another instance may already have
// overtaken. Changes go through modify, which loads again.
bool CInstanceBlock::LoadInstanceBlock()
{
    if (!m_block)
        return false;
    platform::NamedLockGuard guard(*m_blockLock, kLockTimeout);
    if (!guard) {
        m_lastError = "instance block: lock SHMEM_SMPHR not had within the time-out";
        return false;
    }
    return loadLocked();
}

// The lock is held from the load to the save; given up in between, it would let another instance's
// change be overwritten. False covers a missing block, a time-out, unreadable text, a failed save,
// and also a change that declined to write, so callers that need to know more capture results by
// reference.
bool CInstanceBlock::modify(const std::function<bool(InstanceBlockContents &)> &change)
{
    if (!m_block)
        return false;
    platform::NamedLockGuard guard(*m_blockLock, kLockTimeout);
    if (!guard) {
        m_lastError = "instance block: lock SHMEM_SMPHR not had within the time-out";
        return false;
    }
    if (!loadLocked())
        return false;
    // The change works on a second copy, so one that edits and then returns false leaves m_copy as
    // loaded.
    InstanceBlockContents changed = m_copy;
    if (!change(changed))
        return false;
    // After this swap changed holds the contents as loaded, ready to be swapped back if the save
    // fails.
    std::swap(m_copy, changed);
    if (!saveLocked()) {
        // What could not be stored is not what the others see: keep the copy true to the block.
        std::swap(m_copy, changed);
        return false;
    }
    return true;
}

// Searches the copy without loading it, so the caller loads first. The pointer goes into
// m_copy.instances and must not be kept across the next load or change.
const CInstance *CInstanceBlock::FindInstanceByWnd(uint32_t window) const
{
    for (const CInstance &e : m_copy.instances)
        if (e.m_hWnd == window)
            return &e;
    return nullptr;
}

// The first match in list order wins. 0 means either that no entry matches or that the block could
// not be read.
uint32_t CInstanceBlock::FindInstanceByProfile(std::string_view profile)
{
    if (!LoadInstanceBlock())
        return 0;
    for (const CInstance &e : m_copy.instances)
        if (SameProfile(e.m_strProfile, profile))
            return e.m_hWnd;
    return 0;
}

int CInstanceBlock::CountServerSessions(std::string_view address, uint16_t clientId)
{
    if (!LoadInstanceBlock())
        return 0;
    // An entry counts only once UpdateInstance has marked it connected, since RegisterInstance
    // lists it with 0 there.
    return int(std::count_if(m_copy.instances.begin(), m_copy.instances.end(), [&](const CInstance &e) {
        return e.m_bConnected && e.m_wTsClient == clientId && e.m_strAddress == address;
    }));
}

bool CInstanceBlock::FindLocalSession(uint16_t hostPid, uint16_t windowInstance, std::string_view address)
{
    bool found = false;
    // Entries of ended instances go first, so that a leftover one cannot pass for a live session.
    // The block is rewritten only if some were removed; found is captured by reference and holds
    // its answer even when modify returns false.
    modify([&](InstanceBlockContents &c) {
        const size_t before = c.instances.size();
        std::erase_if(c.instances, [&](const CInstance &e) { return !isAlive(e.m_hWnd); });
        found = std::any_of(c.instances.begin(), c.instances.end(), [&](const CInstance &e) {
            return e.m_bConnected && e.m_wHostPid == hostPid && e.m_wInstance == windowInstance
                   && e.m_strAddress == address;
        });
        return c.instances.size() != before;
    });
    return found;
}

uint32_t CInstanceBlock::GetLockHwnd()
{
    // When the load fails, the answer is the holder from the copy as it last was, not 0.
    LoadInstanceBlock();
    return m_copy.m_hLockWnd;
}

uint16_t CInstanceBlock::GetQpfUseCount(std::string_view profile)
{
    if (!m_block)
        return 0;
    // The profiles lock is taken before the block lock, here and in AddQpfUse and SetQpfUseCount.
    // Taking them in the opposite order anywhere could leave two instances waiting for each other.
    platform::NamedLockGuard outer(*m_profilesLock, kLockTimeout);
    if (!outer || !LoadInstanceBlock())
        return 0;
    for (const CQpfSess &p : m_copy.profiles)
        if (sameProfileFile(p.m_strName, profile))
            return p.m_wCount;
    return 0;
}

InstancePlacement CInstanceBlock::GetCascadePlacement(uint32_t window)
{
    if (!LoadInstanceBlock())
        return {};
    return cascadeFrom(m_copy, window);
}

InstancePlacement CInstanceBlock::cascadeFrom(const InstanceBlockContents &c, uint32_t window) const
{
    InstancePlacement none;
    if (c.instances.empty() || !m_placement)
        return none;
    if (window) {
        auto entry = std::find_if(c.instances.begin(), c.instances.end(),
                                  [&](const CInstance &e) { return e.m_hWnd == window; });
        // A window that is not listed falls back to the last entry; a placement that cannot be had
        // becomes the empty one.
        return m_placement(entry != c.instances.end() ? entry->m_hWnd : c.instances.back().m_hWnd).value_or(none);
    }
    std::optional<InstancePlacement> first = m_placement(c.instances.front().m_hWnd);
    if (!first)
        return none;
    // Both edges of each axis move by the same step, so the size stays: with steps of 24, (100,
    // 50, 900, 650) becomes (124, 74, 924, 674).
    first->left += m_cascadeRight, first->right += m_cascadeRight;
    first->top += m_cascadeDown, first->bottom += m_cascadeDown;
    first->showCmd = 0;
    return *first;
}

platform::LResult CInstanceBlock::PackPlacement(const InstancePlacement &p)
{
    // Clamping makes 40000 into 32767 instead of letting it wrap negative. The cast to 16 bits
    // before widening keeps a negative value's sign bits out of the fields above: (-8, 50, 792,
    // 650) packs to 0x028A03180032FFF8.
    const auto field = [](int32_t v, int shift) {
        return uint64_t(uint16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX))) << shift;
    };
    return platform::LResult(field(p.left, 0) | field(p.top, 16) | field(p.right, 32) | field(p.bottom, 48));
}

std::optional<InstancePlacement> CInstanceBlock::UnpackPlacement(platform::LResult packed)
{
    if (packed == 0)
        return std::nullopt;
    // The cast through int16_t brings the sign back: the field 0xFFF8 becomes -8, not 65528.
    const auto field = [&](int shift) { return int32_t(int16_t(uint16_t(uint64_t(packed) >> shift))); };
    InstancePlacement p;
    p.showCmd = 1;
    p.left = field(0), p.top = field(16), p.right = field(32), p.bottom = field(48);
    return p;
}

uint8_t CInstanceBlock::TakeFreeColourSlot(InstanceBlockContents &c)
{
    // Slots of 16 and above are passed over, as they would index beyond the array.
    std::array<bool, 16> taken{};
    for (const CInstance &e : c.instances)
        if (e.m_nColorSlot < 16)
            taken[e.m_nColorSlot] = true;
    // In an empty list slot 0 counts as taken, so the first instance gets 1. The second then finds
    // 0 free, and the third gets 2.
    if (c.instances.empty())
        taken[0] = true;
    for (uint8_t slot = 0; slot < 16; ++slot)
        if (!taken[slot])
            return c.m_nColorSlot = slot;
    // With all 16 taken, slots are shared in turn: a last slot of 7 gives 8, and 15 wraps to 0.
    return c.m_nColorSlot = uint8_t((c.m_nColorSlot + 1) % 16);
}

bool CInstanceBlock::RegisterInstance(std::string_view profile, std::string_view server, std::string_view address,
                                      uint16_t port, std::string_view keyboard, uint32_t window,
                                      uint16_t windowInstance, uint16_t hostPid, uint16_t clientId)
{
    // The other windows are asked for their placements before the block is locked: they may
    // be waiting for the lock themselves.
    if (m_place && LoadInstanceBlock() && !FindInstanceByWnd(window))
        if (const InstancePlacement p = cascadeFrom(m_copy, 0); p.right > p.left && p.bottom > p.top)
            m_place(window, p);
    // modify loads the block again, so entries that came or went while the windows were being
    // placed are taken into account.
    return modify([&](InstanceBlockContents &c) {
        const uint8_t slot = TakeFreeColourSlot(c);
        // The values follow the field order of CInstance, where the keyboard comes before the
        // address, unlike in the parameters. Reordering those fields would swap texts without a
        // compile error. The lone 0 is m_bConnected.
        CInstance entry{window,         blockText(profile), blockText(server), blockText(keyboard),
                        blockText(address), port,         slot,              0,
                        windowInstance, hostPid,            clientId};
        for (CInstance &e : c.instances)
            if (e.m_hWnd == window) {
                // Registering a window again replaces its entry in place, so the window keeps its
                // colour and is not listed twice.
                entry.m_nColorSlot = e.m_nColorSlot;
                e = std::move(entry);
                return true;
            }
        c.instances.push_back(std::move(entry));
        return true;
    });
}

bool CInstanceBlock::UpdateInstance(std::optional<std::string_view> profile, std::optional<std::string_view> server,
                                    std::optional<std::string_view> address, uint16_t port,
                                    std::optional<std::string_view> keyboard, uint32_t window,
                                    uint16_t windowInstance, uint16_t hostPid, uint16_t clientId,
                                    uint32_t connected)
{
    // An empty text is stored as empty; only nullopt keeps the old one. A window without an entry
    // is not added: the result is false and nothing is written.
    return modify([&](InstanceBlockContents &c) {
        for (CInstance &e : c.instances)
            if (e.m_hWnd == window) {
                if (profile)
                    e.m_strProfile = blockText(*profile);
                if (server)
                    e.m_strServer = blockText(*server);
                if (address)
                    e.m_strAddress = blockText(*address);
                if (keyboard)
                    e.m_strKeyboard = blockText(*keyboard);
                if (port)
                    e.m_wPort = port;
                // These four are stored even when zero, so the caller must pass the current values
                // each time.
                e.m_wInstance = windowInstance;
                e.m_wHostPid = hostPid;
                e.m_wTsClient = clientId;
                e.m_bConnected = connected;
                return true;
            }
        return false;
    });
}

bool CInstanceBlock::RemoveInstance(uint32_t window)
{
    return modify([&](InstanceBlockContents &c) { return std::erase_if(c.instances, [&](const CInstance &e) {
                                                             return e.m_hWnd == window;
                                                         }) != 0; });
}

int CInstanceBlock::PurgeDeadInstances()
{
    if (!m_block)
        return -1;
    // The purge lock is the outer one and the block lock, taken inside modify, the inner one, so
    // only one instance purges at a time.
    platform::NamedLockGuard outer(*m_purgeLock, kLockTimeout);
    if (!outer)
        return -1;
    std::vector<uint16_t> freedSlots;
    const bool ok = modify([&](InstanceBlockContents &c) {
        const size_t before = c.instances.size();
        std::erase_if(c.instances, [&](const CInstance &e) {
            if (isAlive(e.m_hWnd))
                return false;
            if (m_purgeReport)
                m_purgeReport(StrPrintf("Deleting instance with hWnd=%lu: LockHwnd=%lu", (unsigned long)e.m_hWnd,
                                        (unsigned long)c.m_hLockWnd));
            // The slots are only noted here; the table is updated after modify has released the
            // block lock.
            freedSlots.push_back(e.m_wInstance);
            // An ended instance cannot give up the inter-instance lock itself, so its name is
            // cleared along with its entry.
            if (c.m_hLockWnd == e.m_hWnd)
                c.m_hLockWnd = 0;
            return true;
        });
        return c.instances.size() != before;
    });
    if (m_table)
        for (uint16_t slot : freedSlots)
            m_table->ResetIndexOfEndedInstance(slot);
    // modify also returns false when no entry was dead. Loading again tells that case, which still
    // has a count to return, from a block that cannot be had.
    if (!ok && freedSlots.empty() && !LoadInstanceBlock())
        return -1;
    return int(m_copy.instances.size());
}

// Replaces whatever holder was named before, without checking that the window is listed.
bool CInstanceBlock::SetLockHwnd(uint32_t window)
{
    return modify([&](InstanceBlockContents &c) {
        c.m_hLockWnd = window;
        return true;
    });
}

int32_t CInstanceBlock::NextInstanceCounter(bool increment)
{
    int32_t value = 0;
    // Reading and raising the counter under one lock gives instances that start together different
    // numbers: at 5, one gets 5 and the next 6. Without increment the block is only read.
    modify([&](InstanceBlockContents &c) {
        value = c.m_nCounter;
        if (increment)
            ++c.m_nCounter;
        return increment;
    });
    return value;
}

bool CInstanceBlock::AddQpfUse(std::string_view profile, int delta)
{
    if (!m_block)
        return false;
    platform::NamedLockGuard outer(*m_profilesLock, kLockTimeout);
    if (!outer)
        return false;
    return modify([&](InstanceBlockContents &c) {
        for (CQpfSess &p : c.profiles)
            if (sameProfileFile(p.m_strName, profile)) {
                // The sum is made as int and clamped, so a count of 1 with delta -2 ends at 0
                // instead of wrapping to 65535. The entry stays listed at 0.
                p.m_wCount = uint16_t(std::clamp(int(p.m_wCount) + delta, 0, 0xFFFF));
                return true;
            }
        c.profiles.push_back({blockText(profile), uint16_t(std::clamp(delta, 0, 0xFFFF))});
        return true;
    });
}

bool CInstanceBlock::SetQpfUseCount(std::string_view profile, uint16_t count)
{
    if (!m_block)
        return false;
    platform::NamedLockGuard outer(*m_profilesLock, kLockTimeout);
    if (!outer)
        return false;
    return modify([&](InstanceBlockContents &c) {
        auto it = std::find_if(c.profiles.begin(), c.profiles.end(),
                               [&](const CQpfSess &p) { return sameProfileFile(p.m_strName, profile); });
        // A count of 0 means no entry: a listed profile is removed, and for an unlisted one
        // nothing is written.
        if (it == c.profiles.end()) {
            if (count == 0)
                return false;
            c.profiles.push_back({blockText(profile), count});
        } else if (count == 0) {
            c.profiles.erase(it);
        } else {
            it->m_wCount = count;
        }
        return true;
    });
}

void CInstanceBlock::BroadcastCloseRequest(uint32_t except)
{
    // The block is not held while the others are asked: an instance that closes removes its
    // own entry, and would wait for a lock held by the one that waits for it.
    if (!m_send || !LoadInstanceBlock())
        return;
    // The loop runs over its own list, because a reload of m_copy while m_send is at work would
    // invalidate the iteration.
    const std::vector<CInstance> listed = m_copy.instances;
    for (const CInstance &e : listed)
        if (!except || e.m_hWnd != except)
            m_send(e.m_hWnd, WM_CLOSEREQUEST, 0, except != 0);
}

// The messages are posted, not waited for, so a busy instance does not hold up the caller. Each
// disabling call needs a matching one with enable set, or the other windows stay blocked.
void CInstanceBlock::EnableInstanceWindows(uint32_t except, bool enable)
{
    if (!m_send || !LoadInstanceBlock())
        return;
    const std::vector<CInstance> listed = m_copy.instances;
    for (const CInstance &e : listed)
        if (e.m_hWnd != except)
            m_send(e.m_hWnd, WM_ENABLE, enable ? 1 : 0, false);
}

} // namespace app
