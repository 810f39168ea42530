#include "core/timecode/MtcMessageRead.h"
#include "core/timecode/MtcQuarterFrames.h"
#include "core/timecode/TimecodeMessages.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

using namespace mirelka;

namespace
{
template <std::size_t size>
std::vector<int> bytesOf (const std::array<std::uint8_t, size>& bytes)
{
    return { bytes.begin(), bytes.end() };
}
} // namespace

TEST (CoreTimecodeMessages, MmcLocateAt25fps)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mmcLocate ({ 0, 1, 0, 10 }, 1)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x20, 0x01, 0x00, 0x0A, 0x00, 0xF7 }));
}

TEST (CoreTimecodeMessages, FullFrameAt25fps)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcFullFrame ({ 1, 2, 3, 4 }, 1)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }));
}

TEST (CoreTimecodeMessages, RateCodeAboveTheHours)
{
    const std::pair<FrameRateIndex, int> cases[] = { { 0, 0x17 }, { 1, 0x37 }, { 2, 0x57 }, { 3, 0x77 }, { 4, 0x17 }, { 5, 0x77 } };

    for (const auto& [index, hourByte] : cases)
        EXPECT_EQ (TimecodeMessages::hoursWithRateCode (23, index), hourByte) << index;
}

TEST (CoreTimecodeMessages, QuarterFrame)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcQuarterFrame (7, 4)), (std::vector<int> { 0xF1, 0x74 }));
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcQuarterFrame (0, 15)), (std::vector<int> { 0xF1, 0x0F }));
}

TEST (CoreTimecodeMessages, UserBitsAGroupANibbleThenTheirFormat)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcUserBits (*readUserBits ("0A1B2C3D").bits)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x00, 0x0A, 0x01, 0x0B, 0x02, 0x0C, 0x03, 0x0D, 0x00, 0xF7 }));
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcUserBits (*readUserBits ("2026-12-13 +01:00").bits)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x03, 0x01, 0x02, 0x01, 0x06, 0x02, 0x05, 0x02, 0x02, 0xF7 }));
}

// Quarter-frame pieces reassembled as a receiver does: forward 0 to 7, naming the frame
// piece 0 arrived in; backward 7 down to 0, naming the frame entered as piece 7 arrived; the
// rate from piece 7's rate bits; a piece out of order, or one that is no piece, starts afresh.
TEST (CoreMtcQuarterFrames, PiecesInOrderEitherWayGiveTheirTimecodeAndWhereItBegan)
{
    struct Case
    {
        const char* name;
        std::array<int, 8> nibbles; ///< pieces 0 to 7
        Timecode time;
        FrameRateIndex rate;
    };

    const Case cases[] = {
        { "01:02:03:04 at 25", { 4, 0, 3, 0, 2, 0, 1, 0 + 2 }, { 1, 2, 3, 4 }, 1 },
        { "23:59:59:23 at 24", { 7, 1, 11, 3, 11, 3, 7, 1 + 0 }, { 23, 59, 59, 23 }, 0 },
        { "10:00:00:02 at 29.97 drop-frame", { 2, 0, 0, 0, 0, 0, 10, 0 + 4 }, { 10, 0, 0, 2 }, 2 },
        { "00:00:42:29 at 30", { 13, 1, 10, 2, 0, 0, 0, 0 + 6 }, { 0, 0, 42, 29 }, 3 },
    };

    for (const auto& c : cases)
    {
        for (const auto backward : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << c.name << (backward ? ", backward" : ""));
            MtcQuarterFrames assembler;
            std::optional<TimecodePoint> point;

            for (int sent = 0; sent < 8; ++sent)
            {
                const auto piece = backward ? 7 - sent : sent;
                const auto completed = assembler.piece (piece, c.nibbles[(std::size_t) piece], 1000.0 + 400.0 * sent);
                EXPECT_EQ (completed.has_value(), sent == 7) << "piece " << piece;
                point = completed.has_value() ? completed : point;
            }

            ASSERT_TRUE (point.has_value());
            EXPECT_EQ (point->time, c.time);
            EXPECT_EQ (point->rate, c.rate);
            EXPECT_EQ (point->backward, backward);
            EXPECT_EQ (point->sample, 1000.0) << "where the sequence's first piece arrived";
        }
    }

    // A piece out of order, or one past 7, breaks the sequence; the next one whole reads.
    MtcQuarterFrames assembler;
    const std::array<int, 8> at25 { 4, 0, 3, 0, 2, 0, 1, 2 };

    for (const auto broken : { std::array { 0, 1, 3, 4, 5, 6, 7, 7 }, std::array { 0, 1, 2, 8, 3, 4, 5, 6 } })
        for (const auto piece : broken)
            EXPECT_FALSE (assembler.piece (piece, piece < 8 ? at25[(std::size_t) piece] : 0, 0.0).has_value()) << "piece " << piece;

    std::optional<TimecodePoint> whole;

    for (int piece = 0; piece < 8; ++piece)
        whole = assembler.piece (piece, at25[(std::size_t) piece], 0.0);

    ASSERT_TRUE (whole.has_value());
    EXPECT_EQ (whole->time, (Timecode { 1, 2, 3, 4 }));
}

// MIDI messages read as MTC: the project's own quarter frames, full frames and user bits
// read back, a full frame for any device; cut short, with a data byte above 7F, or of a time
// its rate has not, they are malformed; any other message is none.
TEST (CoreMtcMessageRead, TheMessagesOfMtcAreReadAndOthersToldApart)
{
    using Kind = MtcMessageRead::Kind;
    const auto bytesOf = [] (const auto& message)
    { return std::vector<std::uint8_t> (message.begin(), message.end()); };
    const auto with = [] (std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value)
    {
        bytes[at] = value;
        return bytes;
    };

    const auto quarterFrame = bytesOf (TimecodeMessages::mtcQuarterFrame (5, 0xa));
    const auto fullFrame = bytesOf (TimecodeMessages::mtcFullFrame ({ 10, 0, 0, 2 }, 2));
    UserBits bits;
    bits.groups = { 1, 2, 3, 4, 5, 6, 7, 8 };
    bits.dateAndTimeZone = true;
    const auto userBits = bytesOf (TimecodeMessages::mtcUserBits (bits));

    const auto read = [] (const std::vector<std::uint8_t>& bytes)
    { return readMtcMessage (bytes.data(), bytes.size()); };

    const auto quarter = read (quarterFrame);
    EXPECT_EQ (quarter.kind, Kind::quarterFrame);
    EXPECT_EQ (quarter.piece, 5);
    EXPECT_EQ (quarter.nibble, 0xa);

    for (const auto device : { 0x7f, 0x00 })
    {
        const auto full = read (with (fullFrame, 2, (std::uint8_t) device));
        EXPECT_EQ (full.kind, Kind::fullFrame) << device;
        EXPECT_EQ (full.time, (Timecode { 10, 0, 0, 2 }));
        EXPECT_EQ (full.rate, 2);
    }

    const auto user = read (userBits);
    EXPECT_EQ (user.kind, Kind::userBits);
    EXPECT_EQ (user.userBits, bits);

    const struct
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Kind kind;
    } others[] = {
        { "a quarter frame cut short", { 0xf1 }, Kind::malformed },
        { "a quarter frame's byte above 7F", { 0xf1, 0x85 }, Kind::malformed },
        { "a full frame cut short", std::vector<std::uint8_t> (fullFrame.begin(), fullFrame.end() - 1), Kind::malformed },
        { "a full frame's minutes above 7F", with (fullFrame, 6, 0x80), Kind::malformed },
        { "a full frame at minute 60", with (fullFrame, 6, 60), Kind::malformed },
        { "a full frame of a label drop frame skips", with (with (fullFrame, 6, 1), 8, 1), Kind::malformed },
        { "user bits cut short", std::vector<std::uint8_t> (userBits.begin(), userBits.begin() + 10), Kind::malformed },
        { "a note", { 0x90, 60, 100 }, Kind::other },
        { "an MMC Locate", bytesOf (TimecodeMessages::mmcLocate ({ 1, 0, 0, 0 }, 1)), Kind::other },
        { "nothing", {}, Kind::other },
    };

    for (const auto& other : others)
        EXPECT_EQ (read (other.bytes).kind, other.kind) << other.name;
}
