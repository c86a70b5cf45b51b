/*
 * Checks the hash in two variants: the two-and-four-round form against published tags, which tests
 * the shared algorithm, and the one-and-three-round form against fixed outputs. The helpers supply
 * the counting messages and turn the two result words into bytes for comparison with the tags. A
 * last test checks that the end of a longer message reaches both output words.
 */
#include "config/siphash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

using Bytes16 = std::array<uint8_t, 16>;

// Output words as bytes, first word first, each little-endian.
Bytes16 as_bytes(config::Hash128 hash) {
    // Shifts make the result independent of the host's byte order. For the empty message, h1 =
    // 0xe6a825ba047f81a3 gives the bytes a3 81 7f 04 and so on, and h2 fills the second half.
    Bytes16 out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(hash.h1 >> (8 * i));
        out[8 + i] = static_cast<uint8_t>(hash.h2 >> (8 * i));
    }
    return out;
}

// Bytes count up from 0 and would wrap to 0 after 255.
std::vector<uint8_t> counting_message(size_t length) {
    std::vector<uint8_t> message(length);
    std::iota(message.begin(), message.end(), uint8_t{0});
    return message;
}

// Key bytes are read little-endian, so byte 00 ends up in the lowest bits.
constexpr uint64_t reference_k0 = 0x0706050403020100ULL;  // key bytes 00..07
constexpr uint64_t reference_k1 = 0x0f0e0d0c0b0a0908ULL;  // key bytes 08..0f

// The published SipHash-2-4 128-bit tags for key 00..0f and messages 00 01 .. (n-1).
const Bytes16 reference_tags[] = {
    {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93},
    {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc, 0x45},
    {0x81, 0x77, 0x22, 0x8d, 0xa4, 0xa4, 0x5d, 0xc7, 0xfc, 0xa3, 0x8b, 0xde, 0xf6, 0x0a, 0xff, 0xe4},
    {0x9c, 0x70, 0xb6, 0x0c, 0x52, 0x67, 0xa9, 0x4e, 0x5f, 0x33, 0xb6, 0xb0, 0x29, 0x85, 0xed, 0x51},
    {0xf8, 0x81, 0x64, 0xc1, 0x2d, 0x9c, 0x8f, 0xaf, 0x7d, 0x0f, 0x6e, 0x7c, 0x7b, 0xcd, 0x55, 0x79},
    {0x13, 0x68, 0x87, 0x59, 0x80, 0x77, 0x6f, 0x88, 0x54, 0x52, 0x7a, 0x07, 0x69, 0x0e, 0x96, 0x27},
    {0x14, 0xee, 0xca, 0x33, 0x8b, 0x20, 0x86, 0x13, 0x48, 0x5e, 0xa0, 0x30, 0x8f, 0xd7, 0xa1, 0x5e},
    {0xa1, 0xf1, 0xeb, 0xbe, 0xd8, 0xdb, 0xc1, 0x53, 0xc0, 0xb8, 0x4a, 0xa6, 0x1f, 0xf0, 0x82, 0x39},
};

TEST(SipHash, Matches128BitReferenceVectorsWithTwoAndFourRounds) {
    // Lengths 0 to 7 all stay below one eight-byte block, so these vectors exercise the handling
    // of the leftover bytes.
    for (size_t length = 0; length < std::size(reference_tags); ++length) {
        const auto message = counting_message(length);
        EXPECT_EQ(as_bytes(config::siphash128<2, 4>(reference_k0, reference_k1, message)),
                  reference_tags[length])
            << "message length " << length;
    }
}

// One case with k0 fixed at 0; only the second key half and the message vary.
struct PinnedHash {
    uint64_t k1;
    const char* message;
    config::Hash128 expected;
};

// Fixed outputs of the one-and-three-round variant as the asset table uses it (k0 = 0).
TEST(SipHash, OneThreeVariantIsPinned) {
    // The messages have 0, 11 and 30 bytes: no block, one block plus 3 bytes, and three blocks
    // plus 6.
    const PinnedHash cases[] = {
        {0, "", {0x2134935d61d9b40dULL, 0xb91c5ed031fb3303ULL}},
        {0x0123456789abcdefULL, "/index.html", {0x1f0beca239ce646fULL, 0x50d1a7d8ddc964b6ULL}},
        {0xfedcba9876543210ULL, "/_app/immutable/entry/start.js",
         {0xc12ffc9fad2925afULL, 0xbb7a8746e02327c4ULL}},
    };
    for (const auto& c : cases) {
        const auto hash = config::siphash13_128(0, c.k1, c.message);
        EXPECT_EQ(hash.h1, c.expected.h1) << c.message;
        EXPECT_EQ(hash.h2, c.expected.h2) << c.message;
    }
}

TEST(SipHash, LongerMessagesUseEveryByte) {
    // 63 bytes are seven full blocks and seven leftover bytes, so index 62 is the very last byte
    // of the tail.
    const auto message = counting_message(63);
    auto changed = message;
    changed[62] ^= 1;
    const auto a = config::siphash128<1, 3>(1, 2, message);
    const auto b = config::siphash128<1, 3>(1, 2, changed);
    // Both words are compared, since a change that reached only one would leave half of the hash
    // blind to it.
    EXPECT_NE(a.h1, b.h1);
    EXPECT_NE(a.h2, b.h2);
}

}  // namespace
