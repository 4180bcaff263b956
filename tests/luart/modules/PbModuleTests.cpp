/*
 * Tests the pb module from Lua: chunks load proto definitions, encode tables to bytes, decode them
 * again and assert on the result, and Run hands any failure back as text. Each test starts from a
 * new state with the two files of the game package loaded. Some tests then add types, clear them,
 * or do so in the middle of a call. Where C++ has to supply data, such as a binary descriptor set
 * or a file path, it passes it through a Lua global.
 */
#include "tests/luart/modules/LuaModuleTestState.h"

#include <google/protobuf/descriptor.pb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace LuaInterface::Modules::Testing {
namespace {

// Loaded in reverse import order on purpose: the importer waits for its import.
constexpr const char* kLoadProtos = R"(
pb.loadproto([[
syntax = "proto3";
package game;
import "common.proto";
message Player {
  int32 id = 1;
  int64 big = 2;
  uint64 ubig = 3;
  repeated Item items = 4;
  map<string, int32> scores = 5;
  Kind kind = 6;
  oneof contact { string email = 7; int32 phone = 8; }
  repeated int64 stamps = 9;
  sint64 neg = 10;
  map<int32, Item> by_id = 11;
  Player friend = 12;
  double ratio = 13;
  bool online = 14;
}
]], "player.proto")
pb.loadproto([[
syntax = "proto3";
package game;
enum Kind { KIND_NONE = 0; KIND_HERO = 1; KIND_BOSS = 5; }
message Item { string name = 1; bytes blob = 2; Kind kind = 3; }
]], "common.proto")
)";

class PbModule : public LuaModuleTest {
protected:
    // The base class creates the state and opens pb, so it has to run before the protos are
    // loaded. An ASSERT stops the test if they fail to load, since nearly all of the checks need
    // these types.
    void SetUp() override {
        LuaModuleTest::SetUp();
        ASSERT_EQ(Run(kLoadProtos), "");
    }
};

// Decoded 64-bit values come back as numbers up to 2^53 and as decimal text beyond it, where a
// double can no longer hold each integer. In stamps, 9007199254740992 therefore returns as a
// number and 9007199254740993 as a string. Enum values return as names even when they were given
// as numbers: kind = 1 comes back as "KIND_HERO".
TEST_F(PbModule, NestedMessageRoundTripsWithRepeatedMapEnumBytesAnd64BitFields) {
    // The numeric key [5] in scores becomes the text "5", because the map's keys are strings.
    // Setting email leaves phone nil, as both belong to the same oneof, while unset plain scalars
    // such as online read as their defaults. Unset messages stay nil, which also ends the chain of
    // friend fields.
    EXPECT_EQ(Run(R"(
        local bytes = pb.encode("game.Player", {
            id = 7, big = "-9223372036854775808", ubig = "#18446744073709551615", kind = "KIND_BOSS",
            items = { { name = "sword", blob = "\0\1\255", kind = 1 }, { name = "shield" } },
            scores = { gold = 10, [5] = 3 },
            email = "a@b.c",
            stamps = { 9007199254740992, "9007199254740993", -1 },
            neg = -5,
            by_id = { [3] = { name = "gem" } },
            friend = { id = 8, online = true },
            ratio = 0.25,
        })
        local p = pb.decode("game.Player", bytes)
        assert(p.id == 7 and p.kind == "KIND_BOSS" and p.ratio == 0.25 and p.online == false)
        assert(p.big == "-9223372036854775808", tostring(p.big))
        assert(p.ubig == "18446744073709551615", tostring(p.ubig))
        assert(#p.items == 2 and p.items[1].name == "sword" and p.items[1].blob == "\0\1\255")
        assert(p.items[1].kind == "KIND_HERO" and p.items[2].kind == "KIND_NONE" and p.items[2].blob == "")
        assert(p.scores.gold == 10 and p.scores["5"] == 3)
        assert(p.email == "a@b.c" and p.phone == nil)
        assert(p.stamps[1] == 9007199254740992 and p.stamps[2] == "9007199254740993" and p.stamps[3] == -1)
        assert(p.neg == -5 and p.by_id[3].name == "gem")
        assert(p.friend.id == 8 and p.friend.online == true and p.friend.friend == nil)
        -- decoding again what we encode from the decoded table gives the same bytes
        assert(pb.encode("game.Player", p) == bytes)
        -- unset fields: defaults for scalars, empty tables for repeated and maps, nil for messages
        local empty = pb.decode("game.Player", "")
        assert(empty.id == 0 and empty.big == 0 and empty.kind == "KIND_NONE" and empty.email == nil)
        assert(#empty.items == 0 and next(empty.scores) == nil and empty.friend == nil)
    )"), "");
}

TEST_F(PbModule, SixtyFourBitValuesAcceptNumbersTextAndToStringValues) {
    // Text may carry an LL suffix, and a value with __tostring is read through the text it
    // returns. The -7LL literal sits inside loadstring because a Lua without such literals would
    // otherwise refuse to compile the whole chunk, before the check for ffi could skip it.
    EXPECT_EQ(Run(R"(
        local function big(v) return pb.decode("game.Player", pb.encode("game.Player", { big = v })).big end
        assert(big(2^53) == 2^53)
        assert(big(-2^53) == -2^53)
        assert(big("9223372036854775807") == "9223372036854775807")
        assert(big("123LL") == 123)
        local boxed = setmetatable({}, { __tostring = function() return "-9007199254740993" end })
        assert(big(boxed) == "-9007199254740993")
        if jit and pcall(require, "ffi") then assert(big(loadstring("return -7LL")()) == -7) end
    )"), "");
}

TEST_F(PbModule, BinaryDescriptorSetsLoadToo) {
    // Builds by hand the set that a proto compiler would write out, so that pb.load is tested
    // without any proto text.
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto* file = set.add_file();
    file->set_name("geo.proto");
    file->set_package("geo");
    google::protobuf::DescriptorProto* point = file->add_message_type();
    point->set_name("Point");
    for (const auto& [name, number] : {std::pair{"x", 1}, std::pair{"y", 2}}) {
        google::protobuf::FieldDescriptorProto* field = point->add_field();
        field->set_name(name);
        field->set_number(number);
        // This type stores signed values in zigzag form, in which -3 is sent as 5, so a decoder
        // that ignored the field type would return the wrong number.
        field->set_type(google::protobuf::FieldDescriptorProto::TYPE_SINT32);
        field->set_label(google::protobuf::FieldDescriptorProto::LABEL_OPTIONAL);
    }
    const std::string bytes = set.SerializeAsString();
    // Pushed with its length, because serialised bytes may contain zeros that would cut a plain C
    // string short.
    lua_pushlstring(m_L, bytes.data(), bytes.size());
    lua_setglobal(m_L, "geo_set");
    // Type names are accepted with and without the leading dot.
    EXPECT_EQ(Run(R"(
        assert(pb.load(geo_set) == true)
        local p = pb.decode(".geo.Point", pb.encode("geo.Point", { x = -3, y = 4 }))
        assert(p.x == -3 and p.y == 4)
    )"), "");
    EXPECT_NE(Run("pb.load('not a set \\255')").find("not a FileDescriptorSet"), std::string::npos);
}

TEST_F(PbModule, MalformedBytesAndBadValuesRaiseLuaErrors) {
    const struct {
        // The doubled backslashes leave the escapes for Lua to read. A tag byte is the field
        // number times 8 plus the wire type: '\34' is field 4, items, with a length, and the 5
        // after it promises more than the two bytes that follow. '\8' starts id, whose varint then
        // runs past the limit of ten bytes, and '\11' opens a group that is not closed. '\98\2' is
        // a friend of two bytes; the friend inside it promises two more that its parent does not
        // hold.
        const char* code;
        // A part of the message is enough. For a bad field value it can name the path and the
        // declared type, as in 'game.Player.id' (int32). The table that contains itself as friend
        // must end at the nesting limit instead of recursing without end.
        const char* expected;
    } kErrors[] = {
        {"pb.decode('game.Player', '\\255')", "malformed bytes for 'game.Player'"},
        {"pb.decode('game.Player', '\\34\\5ab')", "malformed bytes"},
        {"pb.decode('game.Player', '\\8\\128\\128\\128\\128\\128\\128\\128\\128\\128\\128\\1')", "malformed bytes"},
        {"pb.decode('game.Player', '\\11')", "malformed bytes"},
        {"pb.decode('game.Player', string.rep('\\98\\2', 200))", "malformed bytes"},
        {"pb.decode('game.Nope', '')", "unknown message type 'game.Nope'"},
        {"pb.encode('game.Nope', {})", "unknown message type 'game.Nope'"},
        {"pb.encode('game.Player', 5)", "table expected, got number"},
        {"pb.encode('game.Player', { id = 'x' })", "field 'game.Player.id' (int32): number expected, got string"},
        {"pb.encode('game.Player', { id = 1.5 })", "integer expected"},
        {"pb.encode('game.Player', { id = 2^31 })", "out of range"},
        {"pb.encode('game.Player', { ubig = -1 })", "out of range"},
        {"pb.encode('game.Player', { big = '12x' })", "bad 64-bit integer '12x'"},
        {"pb.encode('game.Player', { big = {} })", "integer expected, got table"},
        {"pb.encode('game.Player', { kind = 'KIND_X' })", "unknown name 'KIND_X' of enum game.Kind"},
        {"pb.encode('game.Player', { online = 1 })", "boolean expected, got number"},
        {"pb.encode('game.Player', { items = 'x' })", "table expected, got string"},
        {"pb.encode('game.Player', { items = { 1 } })", "table expected, got number"},
        {"pb.encode('game.Player', { scores = { gold = 'x' } })", "number expected, got string"},
        {"local t = {} t.friend = t pb.encode('game.Player', t)", "nested deeper than"},
        {"pb.loadproto('message { }', 'bad.proto')", "bad.proto:1:"},
        {"pb.loadproto('syntax = \"proto3\"; message A { Missing m = 1; }', 'a.proto')", "cannot build 'a.proto'"},
        {"pb.loadproto('syntax = \"proto3\"; package game; message Item { }', 'dup.proto')", "'game.Item' is defined in both 'common.proto' and 'dup.proto'"},
        {"pb.loadfile('/nonexistent/x.pb')", "cannot open '/nonexistent/x.pb'"},
        {"pb.enum('game.Nope', 1)", "unknown enum type 'game.Nope'"},
    };
    for (const auto& e : kErrors) {
        SCOPED_TRACE(e.code);
        const std::string error = Run(e.code);
        EXPECT_NE(error.find(e.expected), std::string::npos) << error;
    }
    // A failed load leaves the loaded types as they were.
    EXPECT_EQ(Run("assert(pb.decode('game.Item', pb.encode('game.Item', { name = 'ok' })).name == 'ok')"), "");
    // Run restores the stack height after each chunk, including those that failed.
    EXPECT_EQ(lua_gettop(m_L), 0);
}

TEST_F(PbModule, LoadFileReadsProtoTextAndRequiredFieldsAreEnforcedOnEncode) {
    // The environment can choose the scratch folder; without the variable, /tmp is used.
    const char* tmp = std::getenv("KILN_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "pb_module";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "order.proto";
    {
        // The stream lives in its own block, so it is flushed and closed before pb.loadfile opens
        // the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "syntax = \"proto2\"; message Order { required int32 id = 1; optional string note = 2 [default = \"none\"]; }";
    }
    // Passing the path as a global avoids having to quote it inside the Lua source.
    lua_pushstring(m_L, path.string().c_str());
    lua_setglobal(m_L, "order_path");
    // The unset note decodes to the default declared in the file, not to an empty string.
    EXPECT_EQ(Run("assert(pb.loadfile(order_path) == true)\n"
                  "local o = pb.decode('Order', pb.encode('Order', { id = 3 }))\n"
                  "assert(o.id == 3 and o.note == 'none')"), "");
    // This time the required id is left out, so encoding has to fail and name the missing field.
    const std::string error = Run("pb.encode('Order', { note = 'x' })");
    EXPECT_NE(error.find("'Order' misses required fields: id"), std::string::npos) << error;
    // Reached even when a check above fails, since EXPECT does not leave the test.
    std::filesystem::remove_all(folder);
}

TEST_F(PbModule, WaitingImportIsReportedWhenTheTypeIsUsed) {
    // Loading succeeds although later.proto is unknown: the file is put aside until its import
    // arrives, and nothing is reported yet.
    ASSERT_EQ(Run("pb.loadproto('syntax = \"proto3\"; import \"later.proto\"; message Late { Later x = 1; }', "
                  "'late.proto')"), "");
    // Using the type is what brings up the problem. The message has to name the import being
    // waited for, or a caller would see just an unknown type that they had in fact loaded.
    const std::string error = Run("pb.encode('Late', {})");
    EXPECT_NE(error.find("unknown message type 'Late'"), std::string::npos) << error;
    EXPECT_NE(error.find("later.proto"), std::string::npos) << error;
    // Loading the import completes the waiting file as well, so Late works without being loaded a
    // second time.
    EXPECT_EQ(Run("pb.loadproto('syntax = \"proto3\"; message Later { int32 v = 1; }', 'later.proto')\n"
                  "assert(pb.decode('Late', pb.encode('Late', { x = { v = 2 } })).x.v == 2)"), "");
}

TEST_F(PbModule, TypeFieldAndEnumQueriesDescribeLoadedTypes) {
    // The queries return several values, and select picks one by position: for a field these are
    // name, number, type, default, label and oneof. Fields can be looked up by name or by number.
    // ScoresEntry is the entry message that protobuf makes for the scores map, and it is reported
    // as "map". Enum lookup works both ways and gives nil for values that are not declared, such
    // as 2.
    EXPECT_EQ(Run(R"(
        local name, base, kind = pb.type(".game.Player")
        assert(name == "game.Player" and base == "Player" and kind == "message")
        assert(select(3, pb.type("game.Kind")) == "enum")
        assert(select(3, pb.type("game.Player.ScoresEntry")) == "map")
        assert(pb.type("game.Nope") == nil)
        local seen = {}
        for n, b, k in pb.types() do seen[n] = k end
        assert(seen["game.Player"] == "message" and seen["game.Item"] == "message" and seen["game.Kind"] == "enum")
        local fname, number, ftype, default, label, oneof = pb.field("game.Player", "email")
        assert(fname == "email" and number == 7 and ftype == "string" and default == "" and label == "optional")
        assert(oneof == "contact")
        assert(select(3, pb.field("game.Player", 4)) == "game.Item" and select(5, pb.field("game.Player", 4)) == "repeated")
        assert(select(4, pb.field("game.Player", "kind")) == "KIND_NONE")
        assert(pb.field("game.Player", "nope") == nil)
        local count, last = 0, nil
        for n, num in pb.fields("game.Item") do count = count + 1 last = n end
        assert(count == 3 and last == "kind")
        assert(pb.enum("game.Kind", "KIND_BOSS") == 5 and pb.enum("game.Kind", 1) == "KIND_HERO")
        assert(pb.enum("game.Kind", 2) == nil and pb.enum("game.Kind", "X") == nil)
    )"), "");
}

TEST_F(PbModule, ClearForgetsOneFileOrEverything) {
    // Item survives the first clear because it is defined in common.proto, not beside Player.
    // Clearing an unknown name returns false instead of raising an error, and a call without
    // arguments removes all types.
    EXPECT_EQ(Run(R"(
        assert(pb.clear("game.Player") == true)
        assert(pb.type("game.Player") == nil and pb.type("game.Item") ~= nil)
        assert(pb.clear("nothing.proto") == false)
        assert(pb.clear() == true)
        assert(pb.type("game.Item") == nil)
        for _ in pb.types() do error("types left after clear") end
    )"), "");
}

// Lua code run in the middle of a call may clear or reload the types the call
// is using: the call goes on with the types it started with.
TEST_F(PbModule, EncodeOutlivesAClearFromAToStringInTheMiddle) {
    // The boxed value is used twice, in big and in stamps, so the clear runs twice within one
    // encode. The second clear still finds something to remove, because the first run loaded
    // other.proto after clearing. The result goes into the global encoded, since the chunk that
    // reads it back is a separate one.
    ASSERT_EQ(Run(R"(
        local cleared = 0
        local boxed = setmetatable({}, { __tostring = function()
            assert(pb.clear() == true)
            pb.loadproto("syntax = 'proto3'; package other; message Thing { int32 v = 1; }", "other.proto")
            cleared = cleared + 1
            return "-9007199254740993"
        end })
        local items = {}
        for i = 1, 50 do items[i] = { name = "item" .. i, kind = "KIND_HERO" } end
        encoded = pb.encode("game.Player", { id = 7, big = boxed, items = items, scores = { gold = 3 },
                                             kind = "KIND_BOSS", friend = { id = 8 }, stamps = { 1, boxed } })
        assert(cleared == 2, cleared)
        assert(pb.type("game.Player") == nil and pb.type("other.Thing") ~= nil, "the clear took effect")
    )"), "");
    // The bytes are whole: read back with the types loaded again.
    ASSERT_EQ(Run(kLoadProtos), "");
    // The game types had to be loaded again for this. Checking the last of the 50 items and the
    // second stamp shows that the fields around the clears were written in full.
    EXPECT_EQ(Run(R"(
        local p = pb.decode("game.Player", encoded)
        assert(p.id == 7 and p.big == "-9007199254740993" and p.kind == "KIND_BOSS" and p.friend.id == 8)
        assert(#p.items == 50 and p.items[50].name == "item50" and p.items[1].kind == "KIND_HERO")
        assert(p.scores.gold == 3 and p.stamps[2] == "-9007199254740993")
    )"), "");
}

// newproxy(true) gives a userdata with its own metatable, which in Lua 5.1 is the way to get a
// __gc call from plain Lua. A pause of 0 and a very large step multiplier make the collector run
// almost constantly, so the allocations for 400 items are likely to trigger the finaliser inside
// pb.decode. The loop stops at the first decode that was hit, because the types are gone by then
// and another decode would fail. Item 13 checks a blob of 13 % 7 = 6 bytes.
TEST_F(PbModule, DecodeOutlivesAClearFromAFinaliserRunByTheCollector) {
    // A finaliser that clears the types when it runs during a decode, and
    // sets itself up again when it runs outside one.
    EXPECT_EQ(Run(R"(
        local items = {}
        for i = 1, 400 do items[i] = { name = "item" .. i, blob = string.rep("x", i % 7), kind = "KIND_HERO" } end
        local bytes = pb.encode("game.Player", { id = 7, items = items, scores = { gold = 3, silver = 4 },
                                                 friend = { id = 8, friend = { id = 9 } }, kind = "KIND_BOSS" })
        local decoding, clearedDuring = false, 0
        local function arm()
            local proxy = newproxy(true)
            getmetatable(proxy).__gc = function()
                if decoding then
                    pb.clear()
                    clearedDuring = clearedDuring + 1
                elseif clearedDuring == 0 then
                    arm()
                end
            end
        end
        collectgarbage("collect")
        arm()
        collectgarbage("setpause", 0)
        collectgarbage("setstepmul", 100000)
        local p
        for attempt = 1, 20 do
            decoding = true
            p = pb.decode("game.Player", bytes)
            decoding = false
            if clearedDuring > 0 then break end
        end
        collectgarbage("setpause", 200)
        collectgarbage("setstepmul", 200)
        assert(clearedDuring > 0, "the finaliser never ran during a decode")
        assert(pb.type("game.Player") == nil, "the clear took effect")
        assert(p.id == 7 and #p.items == 400 and p.items[400].name == "item400" and p.items[13].blob == "xxxxxx")
        assert(p.scores.silver == 4 and p.friend.friend.id == 9 and p.kind == "KIND_BOSS")
    )"), "");
}

TEST_F(PbModule, EveryOpeningSharesTheTypesOfItsState) {
    // Opens the module a second time, now keeping the table it returns. pb2 must know game.Player
    // without loading anything, which shows that the types belong to the Lua state and not to one
    // module table.
    lua_pushcfunction(m_L, luaopen_pb);
    ASSERT_EQ(lua_pcall(m_L, 0, 1, 0), 0);
    lua_setglobal(m_L, "pb2");
    EXPECT_EQ(Run("assert(pb2.type('game.Player') == 'game.Player')"), "");
}

} // namespace
} // namespace LuaInterface::Modules::Testing
