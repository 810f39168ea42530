#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace mirelka
{

/** Messages on their way from the one thread that receives them (a MIDI input's, a
    socket's) to the audio thread, in the order they came: a ring of fixed size with one
    writer and one reader, neither of which ever waits. A message that finds the ring full
    is dropped and counted: the reader, which empties it every block, has stopped or fallen
    far behind.
*/
template <typename Message, std::size_t capacity>
class ArrivalQueue final
{
    static_assert (std::is_trivially_copyable_v<Message>);
    static_assert (capacity > 0 && (capacity & (capacity - 1)) == 0, "a power of two, so that the indices wrap with the ring");

public:
    /** Puts a message behind those waiting; false, and counted, where the ring is full.
        [the receiving thread]
    */
    bool push (const Message& message) noexcept
    {
        const auto written = writeCount.load (std::memory_order_relaxed);

        if (written - readCount.load (std::memory_order_acquire) == capacity)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }

        slots[written % capacity] = message;
        writeCount.store (written + 1, std::memory_order_release);
        return true;
    }

    /** The oldest message waiting, if any. [audio thread] */
    std::optional<Message> pop() noexcept
    {
        const auto read = readCount.load (std::memory_order_relaxed);

        if (read == writeCount.load (std::memory_order_acquire))
            return std::nullopt;

        const auto message = slots[read % capacity];
        readCount.store (read + 1, std::memory_order_release);
        return message;
    }

    /** Messages dropped for a full ring, since the queue began. [any thread] */
    std::uint64_t droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    std::array<Message, capacity> slots {};
    std::atomic<std::uint64_t> writeCount { 0 }, readCount { 0 }, dropped { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};

} // namespace mirelka
