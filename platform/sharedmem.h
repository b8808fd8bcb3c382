// Named shared memory blocks of one user's session ("sessionsmemfilemap",
// "chkqpfdllmemfilemap", "InstancesShrMem", ...): files of mode 0600 in the user's private
// runtime folder, mapped shared. Nobody else can list that folder or make a file in it, so no
// other user can learn a block's name or take it first, and two sessions never meet.
//
// A block lives while some process holds it open: every holder keeps a shared record lock on
// it, and the opener that finds no holder (the last one closed it, or every holder died) gets
// a fresh zero-filled block and is told it created it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class SharedMemory {
public:
    // Largest block accepted; the program's blocks are a few kilobytes.
    static constexpr size_t kMaxSize = 16u << 20;

    // Opens the block of that name, or creates it zero-filled with the given size when no
    // process holds it. Every user of one name gives the same size: an existing block of
    // another size is refused. Throws std::invalid_argument for a bad name or size and
    // std::runtime_error when the block cannot be had (naming the block and the cause).
    SharedMemory(std::string_view name, size_t size);
    ~SharedMemory();
    SharedMemory(SharedMemory &&other) noexcept;
    SharedMemory &operator=(SharedMemory &&other) noexcept;
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    const std::string &name() const { return m_name; }
    // The block's file, for traces.
    const std::string &systemName() const { return m_systemName; }
    // True when this open made the block (zero-filled); false when it joined holders.
    bool createdNew() const { return m_createdNew; }

    size_t size() const { return m_size; }
    uint8_t *data() { return m_data; }
    const uint8_t *data() const { return m_data; }
    std::span<uint8_t> bytes() { return {m_data, m_size}; }
    std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

private:
    void close() noexcept;

    std::string m_name;
    std::string m_systemName;
    size_t m_size = 0;
    int m_fd = -1;
    uint8_t *m_data = nullptr;
    bool m_createdNew = false;
};

} // namespace platform
