/*
 * Checks encoding and decoding in the standard and the URL alphabet against fixed vectors, round
 * trips and malformed input. Encoders return text; decoders return an optional, so empty input
 * gives an engaged optional with no bytes, while bad text gives nullopt. The last test depends on
 * that difference, and the small Bytes helper builds expected values.
 */
#include "kiln/base/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using System::Base64;

namespace {
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
} // namespace

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(std::string_view(plain)), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Bytes(plain)) << encoded;
        // URL form: same digits, no padding; decoding takes either.
        std::string unpadded(encoded);
        // Cuts after the last character that is not '=': "Zg==" keeps indexes 0 and 1 and becomes
        // "Zg". For the empty string the search gives npos, and npos + 1 wraps to 0, so erase
        // removes nothing.
        unpadded.erase(unpadded.find_last_not_of('=') + 1);
        EXPECT_EQ(Base64::EncodeUrl(std::string_view(plain)), unpadded);
        EXPECT_EQ(Base64::DecodeUrl(unpadded), Bytes(plain));
        EXPECT_EQ(Base64::DecodeUrl(encoded), Bytes(plain));
    }
}

TEST(Base64, EveryByteRoundTripsInBothAlphabets) {
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(255 - i));
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(3), all.size()}) {
        std::vector<uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Base64::Decode(Base64::Encode(part)), part);
        EXPECT_EQ(Base64::DecodeUrl(Base64::EncodeUrl(part)), part);
    }
    // The bits 111110 111111 1111 split into 62, 63 and, filled up with two zero bits, 60: the two
    // digits that differ between the alphabets, then '8'.
    const std::vector<uint8_t> high{0xfb, 0xff};
    EXPECT_EQ(Base64::Encode(high), "+/8=");
    EXPECT_EQ(Base64::EncodeUrl(high), "-_8");
}

TEST(Base64, WhitespaceIsSkipped) {
    EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy"), Bytes("foobar"));
    EXPECT_EQ(Base64::Decode(" Zm8 = "), Bytes("fo"));
    EXPECT_EQ(Base64::Decode("\n"), Bytes(""));
}

TEST(Base64, MalformedTextIsRejected) {
    const char* standard[] = {
        "Z",        // six bits
        "Zg",       // padding required
        "Zg=",      // incomplete padding
        "Zm9v=",    // padding after a full group
        "=",        "====",  "Zg===",
        "Zg==Zg==", // data after padding
        "Z=g=",     // padding inside a group
        "Zm9v!",    // outside the alphabet
        "Zm-_",     // URL digits in the standard form
        "Zm9v\xff",
    };
    for (const char* text : standard) EXPECT_EQ(Base64::Decode(text), std::nullopt) << text;
    // The explicit length keeps the NUL inside the view; a plain literal would end at "Zm".
    EXPECT_EQ(Base64::Decode(std::string_view("Zm\0v", 4)), std::nullopt);

    const char* url[] = {"Z", "Zg=", "Zm+/", "Zm9v=", "Zg==x"};
    for (const char* text : url) EXPECT_EQ(Base64::DecodeUrl(text), std::nullopt) << text;
}
