/*
 * Runs Lua snippets against the struct packing library and compares what comes back as text. A
 * table of formats drives the first test through pack, unpack and size; the other tests pin start
 * positions, the c0 length rule and the error messages. Snippets go through Eval when a returned
 * string is wanted and through Run when the error text matters, which is empty on success.
 */
#include "tests/luart/modules/LuaModuleTestState.h"

#include <string>

namespace LuaInterface::Modules::Testing {
namespace {

class StructModule : public LuaModuleTest {};

// Each row packs the values, checks the hex of the bytes, the size and that unpack gives the values back.
struct StructCase {
    const char* format;
    // Pasted both into the pack call and into a table constructor, so it must be valid Lua in
    // either place.
    const char* values;  // Lua expression list
    const char* hex;
};

// A byte order mark holds until the next one: "<h>h" writes -2 as fe ff, then 258 as 01 02. Under
// "!4" the int after one byte moves to offset 4, with three zero bytes before it; "!2" caps the
// alignment at 2, so one zero byte is enough. Floating values must be exactly representable,
// because the round trip compares with ~=.
const StructCase kStructCases[] = {
    {"<i", "1", "01000000"},
    {">i", "1", "00000001"},
    {"<h>h", "-2, 258", "feff0102"},
    {"<bB", "-1, 255", "ffff"},
    {"<i3", "-2", "feffff"},
    {">I2", "65535", "ffff"},
    {"<l", "-9007199254740992", "000000000000e0ff"},
    {">L", "4294967296", "0000000100000000"},
    {"<T", "7", "0700000000000000"},
    {">d", "1.5", "3ff8000000000000"},
    {"<f", "-2", "000000c0"},
    {"<!4bi", "1, 2", "0100000002000000"},
    {"<!bd", "1, 2", "0100000000000000" "0000000000000040"},
    {"<!2bi", "1, 2", "010002000000"},
    {"<bxb", "1, 2", "010002"},
    {"<c3", "'abc'", "616263"},
    {"s", "'hi'", "686900"},
};

TEST_F(StructModule, PackUnpackAndSizeFollowTheFormatTable) {
    // The helpers are globals so that the later Eval chunks can see them. The parentheses around
    // gsub drop its second result, the match count.
    ASSERT_EQ(Run(R"(
        function tohex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
        function same(a, b)
            if #a ~= #b then return false end
            for i = 1, #a do if a[i] ~= b[i] then return false end end
            return true
        end)"), "");
    for (const StructCase& c : kStructCases) {
        SCOPED_TRACE(c.format);
        const std::string fmt = std::string("'") + c.format + "'";
        EXPECT_EQ(Eval("return tohex(struct.pack(" + fmt + ", " + c.values + "))"), c.hex);
        // unpack returns the next position after the values, so it is taken off the end before the
        // comparison. It is #bytes + 1 because Lua strings count from 1.
        const std::string roundTrip = "local bytes = struct.pack(" + fmt + ", " + c.values + ")\n"
                                      "local out = { struct.unpack(" + fmt + ", bytes) }\n"
                                      "local nextPos = table.remove(out)\n"
                                      "assert(nextPos == #bytes + 1, 'next position ' .. tostring(nextPos))\n"
                                      "return tostring(same(out, { " + c.values + " }))";
        EXPECT_EQ(Eval(roundTrip), "true");
        // With s or c0 the length depends on the value, so struct.size has no answer. c3 is fixed
        // and stays checked.
        const bool variable = std::string(c.format).find('s') != std::string::npos ||
                              std::string(c.format).find("c0") != std::string::npos;
        if (!variable) {
            EXPECT_EQ(Eval("return tostring(struct.size(" + fmt + ") == #struct.pack(" + fmt + ", " + c.values + "))"),
                      "true");
        }
    }
}

TEST_F(StructModule, UnpackStartsAtTheGivenPositionAndReportsTheNext) {
    // Position 3 skips the two filler bytes; two shorts fill positions 3 to 6, so the next is 7.
    EXPECT_EQ(Eval("local a, b, n = struct.unpack('<hh', 'xx\\1\\0\\2\\0', 3) return a .. ',' .. b .. ',' .. n"),
              "1,2,7");
    // The explicit length 3 keeps the embedded zero, where a plain literal would end.
    EXPECT_EQ(Eval("return struct.pack('c0', 'a\\0b')"), std::string("a\0b", 3));
    // c0 takes its length from the value before it and replaces that value.
    EXPECT_EQ(Eval("local s, n = struct.unpack('<Bc0', '\\3abcd') return s .. ',' .. n"), "abc,5");
}

TEST_F(StructModule, BadFormatsAndShortDataRaiseLuaErrors) {
    const struct {
        const char* code;
        const char* expected;
    } kErrors[] = {
        {"struct.pack('q', 1)", "invalid format option 'q'"},
        {"struct.pack('i9', 1)", "integral size 9 out of limits"},
        {"struct.pack('i0', 1)", "integral size 0 out of limits"},
        {"struct.pack('!3i', 1)", "alignment 3 is not a power of 2"},
        {"struct.pack('i', 'x')", "number expected"},
        {"struct.pack('i')", "number expected, got no value"},
        {"struct.pack('i', 0/0)", "non-finite"},
        {"struct.pack('l', 2^64)", "integer out of range"},
        {"struct.pack('c5', 'abc')", "string too short"},
        {"struct.pack('s', 'a\\0b')", "string contains zeros"},
        {"struct.unpack('i', 'abc')", "data string too short"},
        {"struct.unpack('s', 'abc')", "unfinished string"},
        {"struct.unpack('c0', 'abc')", "needs a previous size"},
        {"struct.unpack('B c0', '\\9ab')", "data string too short"},
        {"struct.unpack('b', 'a', 3)", "offset out of range"},
        {"struct.size('s')", "no fixed size"},
    };
    for (const auto& e : kErrors) {
        SCOPED_TRACE(e.code);
        EXPECT_NE(Run(e.code).find(e.expected), std::string::npos) << Run(e.code);
    }
    // The failed calls above must not leave values on the Lua stack.
    EXPECT_EQ(lua_gettop(m_L), 0);
}

} // namespace
} // namespace LuaInterface::Modules::Testing
