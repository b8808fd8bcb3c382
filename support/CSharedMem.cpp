// Shared block over the platform's shared memory and named locks; see CSharedMem.h.
#include "support/CSharedMem.h"

#include "platform/namedlock.h"
#include "platform/sharedmem.h"

#include <stdexcept>

namespace {

std::string mappingName(std::string_view name, bool global)
{
    if (name.empty())
        return {};
    return global ? "Global\\" + std::string(name) : std::string(name);
}

} // namespace

CSharedMem::CSharedMem(std::string_view name, int32_t size, bool global)
    : m_nSize(size),
      m_strName(mappingName(name, global)),
      m_strSemaName(m_strName.empty() ? std::string() : m_strName + "_Sema")
{
    if (m_strName.empty() || size <= 0)
        return;
    try {
        m_hMap = std::make_unique<platform::SharedMemory>(m_strName, size_t(size));
        m_pSema = std::make_unique<platform::NamedLock>(m_strSemaName);
    } catch (const std::exception &e) {
        // A block that can be neither opened nor created leaves the object without memory;
        // every operation then answers its "no memory" result.
        m_openError = e.what();
        m_pSema.reset();
        m_hMap.reset();
    }
}

CSharedMem::~CSharedMem() = default;

uint8_t *CSharedMem::GetMemPtr() const
{
    return m_hMap ? m_hMap->data() : nullptr;
}
