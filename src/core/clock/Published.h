#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <type_traits>

namespace mirelka
{

/** A small value that one thread publishes whole and others read whole, without locks.

    One thread writes it, always the same one: a value that two threads change is two
    values, or a request that one of them applies. Readers copy the value out between two
    readings of a sequence count that every write moves on; a reader that met a write in
    progress gets nothing and keeps the value it had, rather than wait for a writer that
    may have been preempted. Every byte goes through an atomic word, so no access is a data
    race.
*/
template <typename Value>
class Published final
{
    static_assert (std::is_trivially_copyable_v<Value>);

public:
    explicit Published (const Value& initial = {}) noexcept { store (initial); }

    /** Publishes a value. [the writer's thread] */
    void publish (const Value& value) noexcept { store (value); }

    /** The value published last, or nothing while a write is in progress. [any thread] */
    std::optional<Value> tryRead() const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if ((before & 1) != 0)
            return std::nullopt;

        // Words read with acquire: a word from a write that began after `before` brings
        // that write's odd count along, which the second reading then sees.
        auto value = load (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            return std::nullopt;

        return value;
    }

    /** A count that every write moves on: a reader that saw it before has the value
        already, unless the count moved. [any thread]
    */
    std::uint32_t writes() const noexcept { return sequence.load (std::memory_order_acquire); }

    /** The value published last, waiting out a write in progress: for the writer's own
        thread, which never meets one, and for threads that may wait. [message thread]
    */
    Value read() const noexcept
    {
        for (;;)
        {
            if (auto value = tryRead())
                return *value;

            // The writer may have been preempted in its copy: let it run. No real-time
            // thread reads this way; the real-time tests count such yields.
            std::this_thread::yield();
        }
    }

private:
    static constexpr std::size_t numWords = (sizeof (Value) + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);

    Value load (std::memory_order order = std::memory_order_relaxed) const noexcept
    {
        std::array<std::uint64_t, numWords> copy {};

        for (std::size_t i = 0; i < numWords; ++i)
            copy[i] = words[i].load (order);

        Value value;
        std::memcpy (static_cast<void*> (&value), copy.data(), sizeof (Value));
        return value;
    }

    void store (const Value& value) noexcept
    {
        std::array<std::uint64_t, numWords> copy {};
        std::memcpy (copy.data(), &value, sizeof (Value));

        // Each word is written with release, so that a reader who sees it also sees the odd
        // count before it.
        const auto count = sequence.load (std::memory_order_relaxed);
        sequence.store (count + 1, std::memory_order_relaxed);

        for (std::size_t i = 0; i < numWords; ++i)
            words[i].store (copy[i], std::memory_order_release);

        sequence.store (count + 2, std::memory_order_release);
    }

    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint64_t>, numWords> words {};
};

} // namespace mirelka
