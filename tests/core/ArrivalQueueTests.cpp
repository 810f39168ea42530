// The queue from a receiving thread to the audio thread: in order, whole, never waiting; a
// message that finds it full is dropped and counted.
#include "core/clock/ArrivalQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace mirelka;

namespace
{
/** A message of two words that must arrive together. */
struct Stamped
{
    std::uint64_t sequence = 0;
    std::uint64_t check = 0;
};
} // namespace

TEST (CoreArrivalQueue, KeepsTheOrderAndCountsWhatAFullRingDrops)
{
    ArrivalQueue<Stamped, 4> queue;
    EXPECT_FALSE (queue.pop().has_value());

    for (std::uint64_t i = 0; i < 6; ++i)
        EXPECT_EQ (queue.push ({ i, ~i }), i < 4) << i;

    EXPECT_EQ (queue.droppedCount(), 2u);

    for (std::uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ (queue.pop()->sequence, i);

    EXPECT_FALSE (queue.pop().has_value());
    EXPECT_TRUE (queue.push ({ 9, ~9ull }));
    EXPECT_EQ (queue.pop()->sequence, 9u);
}

// A thread pushes as fast as it can while another pops: every message comes out whole and in
// order, and those pushed are those popped and those dropped.
TEST (CoreArrivalQueue, OneThreadPushesAnotherPopsEachWholeAndInOrder)
{
    constexpr std::uint64_t count = 200000;
    ArrivalQueue<Stamped, 64> queue;
    std::uint64_t accepted = 0;

    std::thread pushing ([&]
                         {
        for (std::uint64_t i = 0; i < count; ++i)
            accepted += queue.push ({ i, ~i }) ? 1 : 0; });

    std::uint64_t popped = 0, last = 0;
    auto inOrder = true, whole = true;

    while (popped < count - queue.droppedCount())
    {
        if (const auto message = queue.pop())
        {
            inOrder = inOrder && (popped == 0 || message->sequence > last);
            whole = whole && message->check == ~message->sequence;
            last = message->sequence;
            ++popped;
        }
    }

    pushing.join();
    EXPECT_TRUE (inOrder);
    EXPECT_TRUE (whole);
    EXPECT_EQ (accepted, popped);
    EXPECT_EQ (accepted + queue.droppedCount(), count);
}
