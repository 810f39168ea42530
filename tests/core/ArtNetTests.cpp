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

// A receiver of timecode takes an ArtTimeCode packet whole, at the rate its type names, and
// tells every other datagram apart: another Art-Net packet, none at all, one cut short or of
// an older protocol, one whose type or time does not exist.
TEST (CoreArtNet, ADatagramIsReadAsTimecodeOrToldApart)
{
    const auto packetOf = [] (std::uint8_t streamId, const Timecode& time, FrameRateIndex rate)
    {
        const auto packet = artNetTimeCodePacket (streamId, time, rate);
        return std::vector<std::uint8_t> (packet.begin(), packet.end());
    };

    const auto with = [] (std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value)
    {
        bytes[at] = value;
        return bytes;
    };

    const auto at25 = packetOf (9, { 1, 2, 3, 24 }, 1);
    auto longer = at25;
    longer.push_back (0);
    const std::vector<std::uint8_t> poll { 'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x20, 0, 14, 0, 0 };

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        ArtNetDatagram kind;
        FrameRateIndex rate = 1;
    };

    const Case cases[] = {
        { "25 fps", at25, ArtNetDatagram::timeCode, 1 },
        { "Film", packetOf (9, { 1, 2, 3, 23 }, 4), ArtNetDatagram::timeCode, 0 },
        { "drop frame", packetOf (9, { 1, 10, 0, 0 }, 2), ArtNetDatagram::timeCode, 2 },
        { "SMPTE", packetOf (9, { 1, 2, 3, 29 }, 5), ArtNetDatagram::timeCode, 3 },
        { "a later protocol's longer packet", longer, ArtNetDatagram::timeCode, 1 },
        { "an ArtPoll", poll, ArtNetDatagram::otherArtNet },
        { "no Art-Net", with (at25, 3, 'x'), ArtNetDatagram::notArtNet },
        { "nine bytes", std::vector<std::uint8_t> (at25.begin(), at25.begin() + 9), ArtNetDatagram::notArtNet },
        { "cut short", std::vector<std::uint8_t> (at25.begin(), at25.end() - 1), ArtNetDatagram::malformed },
        { "protocol 13", with (at25, 11, 13), ArtNetDatagram::malformed },
        { "type 4", with (at25, 18, 4), ArtNetDatagram::outOfRange },
        { "frame 25 at 25 fps", with (at25, 14, 25), ArtNetDatagram::outOfRange },
        { "hour 24", with (at25, 17, 24), ArtNetDatagram::outOfRange },
        { "a label drop frame skips", packetOf (9, { 1, 1, 0, 1 }, 2), ArtNetDatagram::outOfRange },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = readArtNetTimeCode (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (read.kind, c.kind);

        if (c.kind == ArtNetDatagram::timeCode)
        {
            EXPECT_EQ (read.streamId, 9);
            EXPECT_EQ (read.rate, c.rate);
            EXPECT_EQ (read.time.hours, c.bytes[17]);
            EXPECT_EQ (read.time.minutes, c.bytes[16]);
            EXPECT_EQ (read.time.seconds, c.bytes[15]);
            EXPECT_EQ (read.time.frames, c.bytes[14]);
        }
    }

    EXPECT_EQ (readArtNetTimeCode (nullptr, 0).kind, ArtNetDatagram::notArtNet);
}
