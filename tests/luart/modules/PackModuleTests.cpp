/*
 * Tests string.bpack and string.bunpack by packing values, comparing the bytes as hex, and
 * unpacking them again. The fixture adds two Lua helpers to the state, so results come back as one
 * line of text that C++ can compare. Unpacking gives the next position first, counted from 1, and
 * then the values.
 */
#include "tests/luart/modules/LuaModuleTestState.h"

#include <string>

namespace LuaInterface::Modules::Testing {
namespace {

class PackModule : public LuaModuleTest {
protected:
    void SetUp() override {
        LuaModuleTest::SetUp();
        // The helpers become globals, so the later chunks find them. joined counts with
        // select('#'), which includes nil results that the # operator could miss.
        ASSERT_EQ(Run(R"(
            function tohex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
            function joined(...)
                local t = { ... }
                for i = 1, select('#', ...) do t[i] = tostring(t[i]) end
                return table.concat(t, ',')
            end)"), "");
    }
};

struct PackCase {
    const char* format;
    const char* values;
    const char* hex;
    // Null skips the way back. With 'A2' packing takes two strings, while unpacking reads one
    // string of two bytes, so the same format does not round-trip.
    const char* unpacked;  // next position first, as lpack returns it
};

// The byte order can change midway: in "<h>H" the -1 is little-endian and 258 is big-endian, 0102.
// The string letters differ in their framing: 'z' ends with a zero byte, while 'p', 'P' and 'a'
// put a length of one, two or eight bytes in front, so "<a" with 'x' takes nine bytes and the next
// position is 10.
const PackCase kPackCases[] = {
    {"<i", "1", "01000000", "5,1"},
    {">i", "-2", "fffffffe", "5,-2"},
    {"<I", "4294967295", "ffffffff", "5,4294967295"},
    {"<h>H", "-1, 258", "ffff0102", "5,-1,258"},
    {"cb", "-1, 255", "ffff", "3,-1,255"},
    {"<l>L", "-3, 2^40", "fdffffffffffffff" "0000010000000000", "17,-3,1099511627776"},
    {">d", "0.5", "3fe0000000000000", "9,0.5"},
    {"<n", "-1", "000000000000f0bf", "9,-1"},
    {"<f", "1", "0000803f", "5,1"},
    {"b3", "1, 2, 3", "010203", "4,1,2,3"},
    {"z", "'ab'", "616200", "4,ab"},
    {"p", "'ab'", "026162", "4,ab"},
    {">P", "'ab'", "00026162", "5,ab"},
    {"<a", "'x'", "010000000000000078", "10,x"},
    {"A2", "'ab', 'cd'", "61626364", nullptr},
    {"b, b", "7, 8", "0708", "3,7,8"},
};

TEST_F(PackModule, BPackAndBUnpackFollowTheLpackLetters) {
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(c.format);
        const std::string fmt = std::string("'") + c.format + "'";
        EXPECT_EQ(Eval("return tohex(string.bpack(" + fmt + ", " + c.values + "))"), c.hex);
        if (c.unpacked != nullptr) {
            EXPECT_EQ(Eval("return joined(string.bunpack(string.bpack(" + fmt + ", " + c.values + "), " + fmt + "))"),
                      c.unpacked);
        }
    }
    // The classic names are the same functions.
    EXPECT_EQ(Eval("return tostring(string.pack == string.bpack and string.unpack == string.bunpack)"), "true");
}

TEST_F(PackModule, UnpackReadsCountedStringsAndStopsWhereTheDataEnds) {
    EXPECT_EQ(Eval("return joined(string.bunpack('abcdef', 'A2A3'))"), "6,ab,cde");
    // A0 gives an empty string and does not move, so A1 still reads the first byte.
    EXPECT_EQ(Eval("return joined(string.bunpack('abcdef', 'A0A1'))"), "2,,a");
    EXPECT_EQ(Eval("return joined(string.bunpack('\\1\\2\\3\\4', 'b', 3))"), "4,3");
    // Short data: lpack returns what it could read, never past the string.
    EXPECT_EQ(Eval("return joined(string.bunpack('\\1\\0\\0', '<bi'))"), "2,1");
    // The length byte promises nine bytes but two follow, so the position goes back to the start
    // of the field.
    EXPECT_EQ(Eval("return joined(string.bunpack('\\9ab', 'p'))"), "1");
    // Without a closing zero byte, 'z' takes the rest of the string.
    EXPECT_EQ(Eval("return joined(string.bunpack('abc', 'z'))"), "4,abc");
    EXPECT_EQ(Eval("return joined(string.bunpack('ab', 'A5'))"), "1");
    // A start beyond the end is clipped to one past the last byte, but a start of 0 is an error,
    // as the next test shows.
    EXPECT_EQ(Eval("return joined(string.bunpack('ab', 'b', 10))"), "3");
}

TEST_F(PackModule, BadCodesAndArgumentsRaiseLuaErrors) {
    const struct {
        const char* code;
        const char* expected;
    } kErrors[] = {
        {"string.bpack('q', 1)", "bad code 'q' in format"},
        {"string.bunpack('abc', 'Q')", "bad code 'Q' in format"},
        {"string.bpack('i', {})", "number expected, got table"},
        {"string.bpack('z')", "string expected, got no value"},
        {"string.bpack('p', string.rep('x', 256))", "too long for its length prefix"},
        {"string.bpack('i', 1/0)", "non-finite"},
        {"string.bunpack('abc', 'b', 0)", "offset out of range"},
    };
    for (const auto& e : kErrors) {
        SCOPED_TRACE(e.code);
        // Looks for a part of the message, since Lua may put the chunk's name and line in front.
        EXPECT_NE(Run(e.code).find(e.expected), std::string::npos) << Run(e.code);
    }
}

} // namespace
} // namespace LuaInterface::Modules::Testing
