/*
 * Fixes the wire format of a hand-over: the working directory and the arguments joined by bars and
 * closed by one NUL. Bars are not escaped, so an argument holding one comes back as several;
 * decoding also has to cope with bytes that are not UTF-8.
 */
#include "hand_over.hpp"

#include <gtest/gtest.h>

namespace platform::single_instance {
namespace {

TEST(HandOverMessage, EncodesDirectoryArgumentsAndOneNul) {
    std::string data = encode_hand_over({"/home/ana", {"/usr/bin/zelbora", "zelbora://auth-callback?code=abc"}});
    // The length is given because the constructor would otherwise stop at the NUL: 9 + 1 + 16 + 1
    // + 32 bytes, and the NUL makes 60.
    EXPECT_EQ(data, std::string("/home/ana|/usr/bin/zelbora|zelbora://auth-callback?code=abc\0", 60));
}

TEST(HandOverMessage, RoundTrips) {
    HandOver sent{"/home/ana/Escritorio", {"/usr/bin/zelbora", "--flag", "ñandú"}};
    HandOver received = decode_hand_over(encode_hand_over(sent));
    EXPECT_EQ(received.cwd, sent.cwd);
    EXPECT_EQ(received.args, sent.args);
}

struct DecodeCase {
    std::string name;
    std::string data;
    std::string cwd;
    std::vector<std::string> args;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, SplitsAtEveryBarUpToTheFirstNul) {
    HandOver message = decode_hand_over(GetParam().data);
    EXPECT_EQ(message.cwd, GetParam().cwd);
    EXPECT_EQ(message.args, GetParam().args);
}

// Lengths count the closing NUL, as in 2 + 1 + 4 + 1 = 8 for the first case. The literal is split
// after \xff because the b would be read as another hex digit. A truncated sequence gives one
// replacement character (EF BF BD) for each of its two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    testing::Values(
        DecodeCase{"ExecutableOnly", std::string("/w|/exe\0", 8), "/w", {"/exe"}},
        DecodeCase{"BarInAnArgument", std::string("/w|/exe|a|b\0", 12), "/w", {"/exe", "a", "b"}},
        DecodeCase{"EmptyPieces", std::string("|/exe||\0", 8), "", {"/exe", "", ""}},
        DecodeCase{"AfterTheNulIgnored", std::string("/w|/exe\0|ignored\0", 17), "/w", {"/exe"}},
        DecodeCase{"WithoutNul", "/w|/exe", "/w", {"/exe"}},
        DecodeCase{"OnlyNul", std::string("\0", 1), "", {}},
        DecodeCase{"InvalidByteReplaced", std::string("/w|a\xff" "b|\xc3\xb1\0", 10), "/w",
                   {"a\xef\xbf\xbd" "b", "\xc3\xb1"}},
        DecodeCase{"TruncatedSequenceReplaced", std::string("/w|\xe2\x82\0", 6), "/w",
                   {"\xef\xbf\xbd\xef\xbf\xbd"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::single_instance
