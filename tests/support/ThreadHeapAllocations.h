#pragma once

#include <cstdint>

/** Heap allocations made by one thread: every call of malloc, calloc, realloc and the
    aligned allocations, and so every operator new, counted on the thread that made it.

    The counting file replaces the C library's allocation entry points with ones that count
    and then call glibc's own. Link it into one test executable only, one built without
    sanitizers (they replace the allocator themselves), on Linux.
*/
namespace ThreadHeapAllocations
{
/** Allocations the calling thread made since it started. */
std::uint64_t ofThisThread() noexcept;
} // namespace ThreadHeapAllocations
