#pragma once

/** Counts the heap allocations made through operator new while it exists, on any thread.
    The test executable that uses it replaces the global operator new.
*/
class AllocationCounter final
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations since construction. */
    int count() const;

private:
    int start;
};
