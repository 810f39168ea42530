#pragma once

#include "core/engine/LtcInput.h"

#include <algorithm>
#include <functional>

namespace mirelka
{

/** Reads one block of an LTC input on the block's one channel as the reader plug-in does, part by part from each sample where
    the input may tell otherwise, and hands each part's first sample in the block and what the
    input tells there to `each`; gives what it told at the block's first sample.
*/
inline FollowedBlock followBlock (LtcInput& input, const float* samples, int count, FollowSettings settings, const std::function<void (int, const FollowedBlock&)>& each = nullptr)
{
    FollowedBlock first;

    for (int done = 0; done < count;)
    {
        const auto ahead = input.readAhead ({ &samples, 1 }, done, count - done);

        for (int at = 0; at < ahead; at = input.nextChangeAfter (at))
        {
            const auto followed = input.followAt (at, settings);

            if (done + at == 0)
                first = followed;

            if (each != nullptr)
                each (done + at, followed);
        }

        done += ahead;
    }

    return first;
}

} // namespace mirelka
