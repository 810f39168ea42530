/*
 * Routes the global operator new and delete through malloc and free, adding to a shared tally only
 * while at least one AllocationCounter exists; each counter reports the tally's growth since its
 * own construction.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<int> activeCounters { 0 };
std::atomic<int> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (activeCounters.load() > 0)
        ++allocations;

    // malloc (0) may return null, which would read as a failure here, so a size of 0 asks for one
    // byte.
    if (auto* memory = std::malloc (size > 0 ? size : 1))
        return memory;

    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }

AllocationCounter::AllocationCounter()
    : start (allocations.load())
{
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

int AllocationCounter::count() const
{
    return allocations.load() - start;
}
