#pragma once

#include "InMemoryMidiDestinations.h"
#include "MtcAssembler.h"

#include <string>
#include <vector>

/** Reads MIDI messages as an MTC receiver that just connected does, at a non-drop rate of
    nominalFps: a full frame first, then quarter-frame pieces 0 to 7 in order, each
    sequence carrying the frame two on from the one before, the first the full frame's, and
    the full frame's rate code. MMC Locate messages and MTC's user bits are passed over.
    Returns what is wrong, empty when nothing is and at least minimumSequences sequences
    arrived.
*/
inline std::string mtcStreamFault (const std::vector<InMemoryMidiDestinations::SentMessage>& messages, int nominalFps, int minimumSequences)
{
    const auto labelOf = [nominalFps] (int hours, int minutes, int seconds, int frames)
    { return ((hours * 60 + minutes) * 60 + seconds) * nominalFps + frames; };

    const auto isPassedOver = [] (const std::vector<juce::uint8>& bytes)
    {
        const auto isLocate = bytes.size() == 13 && bytes[0] == 0xf0 && bytes[4] == 0x44;
        const auto isUserBits = bytes.size() == 15 && bytes[0] == 0xf0 && bytes[3] == 0x01 && bytes[4] == 0x02;
        return isLocate || isUserBits;
    };

    std::size_t i = 0;

    while (i < messages.size() && isPassedOver (messages[i].bytes))
        ++i;

    if (i == messages.size())
        return "no MTC at all";

    const auto& full = messages[i].bytes;

    if (full.size() != 10 || full[0] != 0xf0 || full[3] != 0x01 || full[4] != 0x01)
        return "the first MTC message is no full frame";

    auto expectedLabel = labelOf (full[5] & 0x1f, full[6], full[7], full[8]);
    const auto rateCode = (full[5] >> 5) & 3;
    auto expectedPiece = 0;
    auto sequences = 0;
    MtcAssembler assembler;

    for (++i; i < messages.size(); ++i)
    {
        const auto& bytes = messages[i].bytes;

        if (isPassedOver (bytes))
            continue;

        if (bytes.size() != 2 || bytes[0] != 0xf1)
            return "message " + std::to_string (i) + " is neither a quarter frame nor a locate";

        const auto piece = bytes[1] >> 4;

        if (piece != expectedPiece)
            return "message " + std::to_string (i) + " is piece " + std::to_string (piece) + ", not " + std::to_string (expectedPiece);

        expectedPiece = (piece + 1) % 8;

        if (const auto time = assembler.add (piece, bytes[1] & 0xf))
        {
            const auto label = labelOf (time->hours, time->minutes, time->seconds, time->frames);

            if (label != expectedLabel)
                return "sequence " + std::to_string (sequences) + " carries frame " + std::to_string (label) + ", not " + std::to_string (expectedLabel);

            if (time->rateCode != rateCode)
                return "sequence " + std::to_string (sequences) + " carries rate code " + std::to_string (time->rateCode) + ", not the full frame's " + std::to_string (rateCode);

            expectedLabel += 2;
            ++sequences;
        }
    }

    if (sequences < minimumSequences)
        return "only " + std::to_string (sequences) + " whole sequences";

    return {};
}

/** Every timecode MTC messages carry, as a receiver reads them: each full frame's, and each
    sequence's of quarter frames once its eight pieces arrived in order. Other messages are
    passed over.
*/
inline std::vector<MtcAssembler::Time> mtcTimecodesOf (const std::vector<InMemoryMidiDestinations::SentMessage>& messages)
{
    std::vector<MtcAssembler::Time> times;
    MtcAssembler assembler;

    for (const auto& message : messages)
    {
        const auto& b = message.bytes;

        if (b.size() == 10 && b[0] == 0xf0 && b[4] == 0x01)
            times.push_back ({ b[5] & 0x1f, b[6], b[7], b[8], (b[5] >> 5) & 3 });
        else if (b.size() == 2 && b[0] == 0xf1)
            if (const auto time = assembler.add (b[1] >> 4, b[1] & 0xf))
                times.push_back (*time);
    }

    return times;
}
