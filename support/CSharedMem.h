// A named block of memory shared by the instances of one user's session, guarded by a named
// lock of the same name plus "_Sema". The block lives while some process holds it open; the
// lock is free again at once when its holder dies, and every wait for it has a time-out.
#pragma once

#include "support/QscInetExport.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class NamedLock;
class SharedMemory;
} // namespace platform

class QSC_INET_API CSharedMem {
public:
    // Longest wait for the block's lock. Holders keep it for one parse and one rewrite of a
    // few hundred bytes, so running out means a holder is stuck, not busy.
    static constexpr std::chrono::milliseconds kLockTimeout{5000};

    // With an empty name nothing is opened and the object has no memory. A global block is
    // named "Global\<name>": on Linux it is still one user's, as every block is.
    explicit CSharedMem(std::string_view name = {}, int32_t size = 2048, bool global = false);
    virtual ~CSharedMem();
    CSharedMem(const CSharedMem &) = delete;
    CSharedMem &operator=(const CSharedMem &) = delete;

    // The mapped block, or null when there is no memory. Users of the raw block take
    // GetSema() themselves.
    uint8_t *GetMemPtr() const;
    platform::NamedLock *GetSema() const { return m_pSema.get(); }
    // Why a named block has no memory; empty when it has.
    const std::string &openError() const { return m_openError; }

    const int32_t m_nSize;
    const std::string m_strName;
    const std::string m_strSemaName;

protected:
    std::unique_ptr<platform::SharedMemory> m_hMap;
    std::unique_ptr<platform::NamedLock> m_pSema;
    std::string m_openError;
};
