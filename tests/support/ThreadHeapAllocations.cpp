#include "ThreadHeapAllocations.h"

#include <cerrno>
#include <cstddef>

// glibc's own allocator, under the names it exports for allocators that wrap it.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* memory, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* memory);
}

namespace
{
// Plain thread-local storage of the executable itself: reaching it never allocates.
thread_local std::uint64_t allocationsOfThisThread = 0;

void* counted (void* memory) noexcept
{
    ++allocationsOfThisThread;
    return memory;
}
} // namespace

std::uint64_t ThreadHeapAllocations::ofThisThread() noexcept
{
    return allocationsOfThisThread;
}

// glibc lets a program replace these; malloc and free are replaced together, as it asks.
extern "C"
{
    void* malloc (std::size_t size) { return counted (__libc_malloc (size)); }
    void* calloc (std::size_t count, std::size_t size) { return counted (__libc_calloc (count, size)); }
    void* realloc (void* memory, std::size_t size) { return counted (__libc_realloc (memory, size)); }
    void* memalign (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { return counted (__libc_memalign (alignment, size)); }
    void free (void* memory) { __libc_free (memory); }

    int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        *memory = counted (__libc_memalign (alignment, size));
        return *memory != nullptr || size == 0 ? 0 : ENOMEM;
    }
}
