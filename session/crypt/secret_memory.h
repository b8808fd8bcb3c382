// Memory that holds key material: wiped before it goes back to the heap, so that no later
// allocation, and no core file, finds a key in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <string.h>

namespace session::crypt {

// std::allocator that wipes every block it frees, including the ones a growing vector leaves.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T *p, size_t n) noexcept
    {
        ::explicit_bzero(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U> &) const noexcept
    {
        return true;
    }
};

using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

// Wipes the whole block a byte vector holds (its spare capacity too) and empties it, for the
// buffers that carry a key only for a while (a request, a send buffer).
void wipe(std::vector<uint8_t> &bytes);

// Wipes a fixed record of key material (a key schedule) in place.
template <class T>
void wipeObject(T &object) noexcept
{
    ::explicit_bzero(static_cast<void *>(&object), sizeof object);
}

// From the first call on, the process writes no core file, so keys stay out of crash dumps.
// Called by every link object.
void keepKeysOutOfCoreDumps();

} // namespace session::crypt
