// The shared session list: its block image and the queue operations of the profile.
#include "session/profile/SessionList.h"

#include "session/profile/ProfileShell.h"

#include "platform/bytes.h"

#include <algorithm>

namespace session::profile {

bool CSessObList::Load(std::span<const uint8_t> block, std::string *error)
{
    entries.clear();
    platform::LeReader in(block);
    const uint16_t n = in.u16();
    if (!in.ok() || n > kMaxSessionEntries || in.remaining() < n * kSessionEntrySize) {
        if (error)
            *error = "session list: entry count " + std::to_string(n) + " does not fit the block of "
                     + std::to_string(block.size()) + " bytes";
        return false;
    }
    for (uint16_t i = 0; i < n; ++i) {
        CSess entry;
        entry.profile = std::make_unique<CProfile>();
        entry.count = in.u16();
        if (!entry.profile->ReadSessionRecord(in)) {
            if (error)
                *error = "session list: entry " + std::to_string(i) + " is short";
            entries.clear();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CSessObList::Save(std::span<uint8_t> block) const
{
    if (entries.size() > kMaxSessionEntries
        || std::any_of(entries.begin(), entries.end(), [](const CSess &e) { return !e.profile; }))
        return false;
    std::vector<uint8_t> image;
    image.reserve(block.size());
    platform::LeWriter out(image);
    out.u16(uint16_t(entries.size()));
    for (const CSess &e : entries) {
        out.u16(e.count);
        e.profile->WriteSessionRecord(out);
    }
    if (image.size() > block.size())
        return false;
    image.resize(block.size(), 0);
    std::copy(image.begin(), image.end(), block.begin());
    return true;
}

SessionListBlock::SessionListBlock() : m_memory(kBlockName, kSessionListBlockSize), m_lock(kLockName) {}

bool CProfile::QueueForNewInstances(uint16_t count, QueueRefusal *why)
{
    const auto refuse = [why](QueueRefusal reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (why)
        *why = QueueRefusal::None;
    SessionListBlock *block = shell().sessionListBlock();
    if (!block)
        return refuse(QueueRefusal::NoList);
    platform::NamedLockGuard guard(block->lock(), SessionListBlock::kLockWait);
    if (!guard)
        return refuse(QueueRefusal::ListBusy);
    // A block that does not read as a list holds nothing anyone can take: it starts again
    // empty (Load leaves no entries), or no instance of this user could be handed a session
    // while the block lives.
    CSessObList list;
    list.Load(block->memory().bytes());
    if (list.entries.size() >= kMaxSessionEntries)
        return refuse(QueueRefusal::ListFull);
    // This profile is written from a record of itself, so the list never owns the caller.
    std::vector<uint8_t> record;
    platform::LeWriter out(record);
    WriteSessionRecord(out);
    CSess entry{std::make_unique<CProfile>(), count};
    platform::LeReader in(record);
    entry.profile->ReadSessionRecord(in);
    list.entries.push_back(std::move(entry));
    return list.Save(block->memory().bytes()) || refuse(QueueRefusal::ListFull);
}

bool CProfile::TakeQueuedProfile()
{
    ProfileShell &sh = shell();
    SessionListBlock *block = sh.sessionListBlock();
    if (!block)
        return false;
    bool taken = false;
    {
        platform::NamedLockGuard guard(block->lock(), SessionListBlock::kLockWait);
        if (!guard)
            return false;
        CSessObList list;
        if (!list.Load(block->memory().bytes()))
            return false;
        if (!list.entries.empty() && list.entries.front().count > 0) {
            CSess &head = list.entries.front();
            --head.count;
            sh.app.handedOver = true;
            if (head.profile->m_recordGenFlags)
                sh.app.genFlags = *head.profile->m_recordGenFlags;
            CopyFrom(*head.profile);
            if (head.count == 0)
                list.entries.erase(list.entries.begin());
            list.Save(block->memory().bytes());
            taken = true;
        }
    }
    if (taken)
        m_bOwnProfile = 0;
    return taken;
}

void CProfile::CopyFrom(const CProfile &other)
{
    m_bLoaded = 1;
    m_bModified = 0;
    if (shell().app.genFlags & gen::kSessionsAutoAccount)
        m_strAccount = other.m_strAccount;
    else
        m_strAccount.clear();
    m_strFixedTitle = other.m_strFixedTitle;
    m_server = other.m_server;
    m_ip = other.m_ip;
    m_strKeyboard = other.m_strKeyboard;
    m_strPassword = other.m_strPassword;
    m_AccelKey = other.m_AccelKey;
    m_AccelMod1 = other.m_AccelMod1;
    m_AccelMod2 = other.m_AccelMod2;
    m_wReserved = other.m_wReserved;
    m_wIPPort = other.m_wIPPort;
    m_bFontPending = other.m_bFontPending;

    // The settings-block ranges the record carries, through the block image of both.
    std::vector<uint8_t> mine, theirs;
    platform::LeWriter mineOut(mine), theirsOut(theirs);
    WriteSettingsBlock(mineOut);
    other.WriteSettingsBlock(theirsOut);
    for (auto [offset, size] : {std::pair<size_t, size_t>{4, 16}, {30, 288}, {324, 29}})
        std::copy_n(theirs.begin() + ptrdiff_t(offset), size, mine.begin() + ptrdiff_t(offset));
    platform::LeReader in(mine);
    ReadSettingsBlock(in);
    ClearModified();
}

} // namespace session::profile
