#include "core/timecode/ArtNet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mirelka;

TEST (CoreArtNet, Addresses)
{
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        { "192.168.0.10", 0xC0A8000A },
        { "255.255.255.255", 0xFFFFFFFF },
        { "127.0.0.2", 0x7F000002 },
        { "0.0.0.0", 0 },
        { "192.168.0", std::nullopt }, // two dots
        { "1.2.3.4.5", std::nullopt },
        { "1..2.3", std::nullopt }, // an empty piece
        { ".1.2.3", std::nullopt },
        { "01.2.3.4", std::nullopt },
        { "256.1.1.1", std::nullopt },
        { "1a.2.3.4", std::nullopt },
        { "1234.2.3.4", std::nullopt },
        { "", std::nullopt },
        { "localhost", std::nullopt }, // names are never resolved
        { " 1.2.3.4", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseArtNetAddress (text), expected) << '"' << text << '"';
}

TEST (CoreArtNet, Octets)
{
    for (const auto* good : { "0", "9", "10", "255" })
        EXPECT_TRUE (isValidOctet (good)) << good;

    for (const auto* bad : { "", "00", "01", "256", "1a", "1234", "-1" })
        EXPECT_FALSE (isValidOctet (bad)) << bad;
}

TEST (CoreArtNet, TimeCodePacketAt25fps)
{
    const auto packet = artNetTimeCodePacket (0, { 1, 2, 3, 4 }, 1);
    EXPECT_EQ (std::vector<int> (packet.begin(), packet.end()),
               (std::vector<int> { 0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x97, 0x00, 0x0E, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x01 }));

    EXPECT_EQ (artNetTimeCodePacket (7, {}, 1)[13], 7);
}

TEST (CoreArtNet, TypeIsOneOfTheFourArtNetDefines)
{
    const std::pair<FrameRateIndex, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 }, { 5, 3 } };

    for (const auto& [index, type] : cases)
        EXPECT_EQ (artNetTimeCodePacket (0, {}, index)[18], type) << "rate " << index;
}
