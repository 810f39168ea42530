#include "LtcDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace mirelka
{
namespace
{
constexpr std::array<int, 16> syncWord { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1 };

int signOf (float sample) { return sample > 0.0f ? 1 : (sample < 0.0f ? -1 : 0); }

struct Bit
{
    int value;
    std::size_t startSample;
};

int readNumber (const std::vector<Bit>& bits, std::size_t first, int count)
{
    int value = 0;

    for (int b = 0; b < count; ++b)
        value |= bits[first + (std::size_t) b].value << b;

    return value;
}
} // namespace

LtcDecoder::LtcDecoder (double samplesPerFrame)
    : halfBitSamples (samplesPerFrame / 160.0)
{
}

std::vector<DecodedLtcFrame> LtcDecoder::decode (const float* samples, std::size_t numSamples) const
{
    // Where each level begins: every change of sign, and every start after silence.
    std::vector<std::size_t> transitions;
    int previous = 0;

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const auto current = signOf (samples[i]);

        if (current != 0 && current != previous)
            transitions.push_back (i);

        if (current == 0 && previous != 0)
            transitions.push_back (i); // the end of a level into silence closes its cell

        previous = current;
    }

    if (previous != 0)
        transitions.push_back (numSamples); // the end of the samples closes the last cell

    // A cell of about one half-bit is half of a 1; one of about two half-bits is a 0.
    // Silence breaks the bit stream.
    std::vector<std::vector<Bit>> runs (1);

    for (std::size_t t = 0; t + 1 < transitions.size(); ++t)
    {
        const auto start = transitions[t];
        const auto length = (double) (transitions[t + 1] - start);
        auto& bits = runs.back();

        if (signOf (samples[start]) == 0 || length > 2.6 * halfBitSamples)
        {
            if (! bits.empty())
                runs.emplace_back();

            continue;
        }

        if (length > 1.5 * halfBitSamples)
        {
            bits.push_back ({ 0, start });
            continue;
        }

        // The first half of a 1 is followed by a second short cell.
        const auto nextLength = t + 2 < transitions.size() ? (double) (transitions[t + 2] - transitions[t + 1]) : 0.0;

        if (nextLength > 0.5 * halfBitSamples && nextLength <= 1.5 * halfBitSamples && signOf (samples[transitions[t + 1]]) != 0)
        {
            bits.push_back ({ 1, start });
            ++t;
        }
    }

    std::vector<DecodedLtcFrame> frames;

    for (const auto& bits : runs)
    {
        for (std::size_t syncStart = 64; syncStart + syncWord.size() <= bits.size(); ++syncStart)
        {
            auto isSync = true;

            for (std::size_t b = 0; b < syncWord.size() && isSync; ++b)
                isSync = bits[syncStart + b].value == syncWord[b];

            if (! isSync)
                continue;

            // The polarity correction bit makes every frame's count of zeros even: a frame
            // with an odd count has a bit read wrong, and is no frame.
            const auto first = syncStart - 64;
            const auto zeros = std::count_if (bits.begin() + (std::ptrdiff_t) first, bits.begin() + (std::ptrdiff_t) first + 80, [] (const Bit& bit)
                                              { return bit.value == 0; });

            if (zeros % 2 != 0)
                continue;

            DecodedLtcFrame frame;
            frame.startSample = bits[first].startSample;
            frame.frames = readNumber (bits, first + 0, 4) + 10 * readNumber (bits, first + 8, 2);
            frame.dropFrame = bits[first + 10].value != 0;
            frame.colourFrame = bits[first + 11].value != 0;
            frame.seconds = readNumber (bits, first + 16, 4) + 10 * readNumber (bits, first + 24, 3);
            frame.minutes = readNumber (bits, first + 32, 4) + 10 * readNumber (bits, first + 40, 3);
            frame.hours = readNumber (bits, first + 48, 4) + 10 * readNumber (bits, first + 56, 2);

            for (std::size_t b = 0; b < frame.bits.size(); ++b)
                frame.bits[b] = (std::uint8_t) bits[first + b].value;

            frame.syncWordEdge = signOf (samples[bits[syncStart].startSample]);
            frames.push_back (frame);
            syncStart += 79;
        }
    }

    return frames;
}

} // namespace mirelka
