// The lock on timecode that arrives as messages: points that follow each other lock it, the
// line through them stands where the source does between them, evenly, through the jitter
// of their arrival; a stray point is ignored, a locate or a new rate moves it.
#include "core/clock/TimecodeClock.h"
#include "core/engine/TimecodePointInput.h"
#include "core/engine/TimecodePointLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace mirelka;

namespace
{
using Change = TimecodePointLock::Change;
constexpr double sampleRate = 48000.0;

/** A point a frame from the source's first on, arriving some milliseconds late. */
struct Sent
{
    int frame = 0;
    double lateMs = 0;
};

/** The source's points: from a real frame on, at a rate and speed, one per frame given. */
struct Source
{
    FrameRateIndex rate = 1;
    int firstRealFrame = 90000;
    double speed = 1.0;
    bool backward = false;

    int labelOf (int frame) const
    {
        const auto real = firstRealFrame + (backward ? -frame : frame);
        return frameRates[(std::size_t) rate].dropFrame ? toDropFrameLabel (real) : real;
    }

    /** Where the frame the point enters begins (or, backward, ends), on the source's clock. */
    double sampleOf (int frame) const { return frame * sampleRate / (frameRates[(std::size_t) rate].exactFps * speed); }

    TimecodePoint point (const Sent& sent) const
    {
        return { labelToTimecode (labelOf (sent.frame), rate), rate, backward, sampleOf (sent.frame) + sent.lateMs * sampleRate / 1000.0 };
    }

    /** The timecode at a sample, in seconds, as the source runs. */
    double secondsAt (double sample) const
    {
        const auto start = frameStartMs (labelOf (0), rate) * 0.001 + (backward ? 1.0 / frameRates[(std::size_t) rate].exactFps : 0.0);
        return start + (backward ? -1.0 : 1.0) * sample / sampleRate * speed;
    }
};

std::vector<Change> changesOf (TimecodePointLock& lock, const Source& source, const std::vector<Sent>& sent)
{
    std::vector<Change> changes;

    for (const auto& s : sent)
        changes.push_back (lock.pointRead (source.point (s)));

    return changes;
}

std::vector<Sent> everyFrame (int count, int from = 0)
{
    std::vector<Sent> sent;

    for (int i = 0; i < count; ++i)
        sent.push_back ({ from + i, 0.0 });

    return sent;
}
} // namespace

// A packet a frame, arriving up to two milliseconds late, some lost: the third locks, at the
// rate sent, and from a few points on the line stands within half a millisecond of the
// source between the points, at its pace; at every rate, at 0.9 and 1.1 times, both ways.
TEST (CoreTimecodePointLock, TheLineStandsWhereTheSourceDoesThroughJitterAndLosses)
{
    for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
    {
        for (const auto speed : { 0.9, 1.0, 1.1 })
        {
            for (const auto backward : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " at " << speed << (backward ? " backward" : ""));
                const Source source { rate, 108000, speed, backward };
                std::mt19937 random (rate + 7);
                std::uniform_real_distribution<double> lateMs (0.0, 2.0);
                std::vector<Sent> sent;

                for (int frame = 0; frame < 100; ++frame)
                    if (frame % 7 != 5) // a packet lost now and then
                        sent.push_back ({ frame, lateMs (random) });

                TimecodePointLock lock (sampleRate);
                const auto changes = changesOf (lock, source, sent);
                EXPECT_EQ (changes[1], Change::none);
                EXPECT_EQ (changes[2], Change::locked);

                for (std::size_t i = 3; i < changes.size(); ++i)
                    ASSERT_EQ (changes[i], Change::held) << "point " << i;

                EXPECT_EQ (lock.rate(), rate);
                EXPECT_EQ (lock.backward(), backward);

                // The points arrive a millisecond late on the average: the line stands that
                // much behind the source, the same at every moment.
                const auto lastSample = source.sampleOf (99);

                for (auto sample = lastSample - 0.2 * sampleRate; sample < lastSample + 0.04 * sampleRate; sample += 97.0)
                    ASSERT_NEAR (lock.secondsAt (sample + 0.001 * sampleRate), source.secondsAt (sample), 0.0005) << sample;

                EXPECT_NEAR (lock.pacePerSample() * sampleRate, (backward ? -1.0 : 1.0) * speed, 0.01);
            }
        }
    }
}

// While locked, a stray point is ignored; two that follow each other elsewhere, a locate at
// the source, move the lock there; a new rate moves it as well, and a new direction.
TEST (CoreTimecodePointLock, AStrayPointIsIgnoredALocateOrANewRateMovesIt)
{
    const Source source { 1, 90000 };
    TimecodePointLock lock (sampleRate);
    changesOf (lock, source, everyFrame (10));
    ASSERT_TRUE (lock.isLocked());

    auto stray = source.point ({ 10 });
    stray.time = labelToTimecode (123456, 1);
    EXPECT_EQ (lock.pointRead (stray), Change::none);
    EXPECT_TRUE (lock.isContradicted());
    EXPECT_EQ (lock.pointRead (source.point ({ 11 })), Change::held);

    struct Case
    {
        const char* name;
        Source after;
    };

    const Case cases[] = {
        { "a locate", { 1, 180000 } },
        { "a new rate", { 3, 108300 } },
        { "backward", { 1, 90020, 1.0, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TimecodePointLock moving (sampleRate);
        changesOf (moving, source, everyFrame (10));
        auto after = c.after;
        const auto offset = source.sampleOf (10);
        const auto pointAfter = [&] (int frame)
        {
            auto point = after.point ({ frame });
            point.sample += offset;
            return point;
        };

        EXPECT_EQ (moving.pointRead (pointAfter (0)), Change::none);
        EXPECT_EQ (moving.pointRead (pointAfter (1)), Change::moved);
        EXPECT_EQ (moving.pointRead (pointAfter (2)), Change::held);
        EXPECT_EQ (moving.rate(), c.after.rate);
        EXPECT_EQ (moving.backward(), c.after.backward);
        EXPECT_NEAR (moving.secondsAt (pointAfter (2).sample), after.secondsAt (after.sampleOf (2)), 1.0e-6);
    }
}

// Points that do not follow each other never lock: labels out of step, the same label again,
// a pace far off, a label the rate has not.
TEST (CoreTimecodePointLock, PointsOutOfStepNeverLock)
{
    const auto pointsOf = [&] (const std::vector<int>& labels, double samplesApart)
    {
        std::vector<TimecodePoint> points;

        for (std::size_t i = 0; i < labels.size(); ++i)
            points.push_back ({ labelToTimecode (labels[i], 1), 1, false, (double) i * samplesApart });

        return points;
    };

    struct Case
    {
        const char* name;
        std::vector<TimecodePoint> points;
    };

    auto skipped = pointsOf ({ 0, 1, 2, 3, 4 }, 1601.6);

    for (std::size_t i = 0; i < skipped.size(); ++i)
    {
        skipped[i].rate = 2;
        skipped[i].time = { 1, 1, 0, (int) i % 2 }; // frames 0 and 1 of a minute drop frame skips
    }

    const Case cases[] = {
        { "labels out of step", pointsOf ({ 100, 120, 140, 160, 180 }, 1920.0) },
        { "the same label again", pointsOf ({ 100, 100, 100, 100 }, 1920.0) },
        { "three times the pace", pointsOf ({ 100, 103, 106, 109, 112 }, 1920.0) },
        { "labels drop frame skips", skipped },
    };

    for (const auto& c : cases)
    {
        TimecodePointLock lock (sampleRate);

        for (const auto& point : c.points)
            lock.pointRead (point);

        EXPECT_FALSE (lock.isLocked()) << c.name;
    }
}

namespace
{
/** What a point input tells at the first sample of each part, part by part, in blocks of
    512 samples; each point arrives as the samples reach it.
*/
struct FollowedAt
{
    double sample = 0;
    FollowedBlock followed;
};

std::vector<FollowedAt> followPoints (TimecodePointInput& input, std::vector<TimecodePoint> points, double seconds, FollowSettings settings = {})
{
    std::vector<FollowedAt> parts;
    std::size_t next = 0;
    const auto total = (int) (seconds * sampleRate);

    for (int done = 0; done < total;)
    {
        const auto count = std::min (512, total - done);

        for (; next < points.size() && points[next].sample < done + count; ++next)
            input.arrived (points[next]);

        const auto ahead = input.readAhead ({}, 0, count);

        for (int at = 0; at < ahead; at = input.nextChangeAfter (at))
            parts.push_back ({ (double) (done + at), input.followAt (at, settings) });

        done += ahead;
    }

    return parts;
}

std::vector<TimecodePoint> pointsOf (const Source& source, int frames, int framesApart, double lateMs)
{
    std::vector<TimecodePoint> points;

    for (int frame = 0; frame < frames; frame += framesApart)
        points.push_back (source.point ({ frame, lateMs }));

    return points;
}
} // namespace

// A source of a message a frame, and one of a message every two frames (MTC's sequences):
// the outputs stand where the source does at every part from the lock on, locked until its
// messages stop; then they run on for the freewheel's frames, half a frame's margin given,
// and stop, or with Jam run on.
TEST (CoreTimecodePointInput, TheOutputsFollowTheSourceAndOutlastItForTheFreewheel)
{
    for (const auto framesPerPoint : { 1, 2 })
    {
        for (const auto jam : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << framesPerPoint << " frames a point" << (jam ? ", Jam" : ""));
            const Source source { 1, 90000 };
            TimecodePointInput input (sampleRate, framesPerPoint);
            // Two seconds of points a millisecond late, then none.
            const auto parts = followPoints (input, pointsOf (source, 50, framesPerPoint, 1.0), 3.0, { 10, jam });
            const auto lastPoint = source.sampleOf (50 - framesPerPoint) + 0.001 * sampleRate;
            auto locked = false;

            // Frames overdue past the last point, with half a frame's margin.
            const auto stateAt = [&] (double sample)
            {
                const auto overdue = std::floor ((sample - lastPoint) / 1920.0 - 0.5) - (framesPerPoint - 1);
                return overdue <= 0.0 ? ReadingState::locked : overdue <= 10.0 ? ReadingState::freewheeling
                                                           : jam               ? ReadingState::jammed
                                                                               : ReadingState::noLtc;
            };

            for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            {
                const auto& [sample, followed] = parts[i];
                locked = locked || followed.state == ReadingState::locked;

                if (! locked)
                    continue;

                // The state holds to the part's end: a part ends where it changes (within
                // a sample, as the line's period is a fit).
                const auto expected = stateAt (sample);
                ASSERT_EQ (followed.state, expected) << "at " << sample;
                ASSERT_TRUE (expected == ReadingState::noLtc || stateAt (parts[i + 1].sample - 2.0) == expected) << "to " << parts[i + 1].sample;

                if (expected != ReadingState::noLtc)
                {
                    ASSERT_TRUE (followed.host.playing);
                    ASSERT_NEAR (followed.host.seconds, source.secondsAt (sample - 0.001 * sampleRate), 1.0e-6) << "at " << sample;
                }
            }

            EXPECT_TRUE (locked);
        }
    }
}
