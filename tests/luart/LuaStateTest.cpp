/*
 * Exercises a started Lua state from the host's side: its bundled libraries, its error texts,
 * module loading and the life of function handles. Most checks hand a chunk to Run, which gives ""
 * on success or the exception's message, so an assert that fails inside Lua shows up as the
 * difference. The last test builds its own state, because it has to destroy it while a handle is
 * still held.
 */
#include "LuaTestSupport.h"

#include <gmock/gmock.h>

using namespace LuaTests;
using ::testing::HasSubstr;

namespace {

class LuaStateLibraries : public LuaTest {};

TEST_F(LuaStateLibraries, BundledModulesAreRequirable) {
    const char* chunks[] = {
        "local cjson = require 'cjson'; assert(cjson.encode({1, 2}) == '[1,2]')",
        "local safe = require 'cjson.safe'; assert(safe.decode('{\"a\":3}').a == 3)",
        "local lpeg = require 'lpeg'; assert(lpeg.match(lpeg.R('09')^1, '123x') == 4)",
        "assert(require('bit').band(0xF0, 0x3C) == 0x30)",
        "assert(package.loaded['cjson'] ~= nil and package.loaded['cjson.safe'] ~= nil)",
        // Bad text: the safe module answers nil and a message, the plain one raises.
        "local v, err = require('cjson.safe').decode('{'); assert(v == nil and type(err) == 'string')",
        "assert(not pcall(require('cjson').decode, '{'))",
        "assert(struct.unpack('<i4', struct.pack('<i4', -7)) == -7)",
        "assert(type(string.bpack) == 'function' and type(pb) == 'table')",
    };
    for (const char* chunk : chunks) EXPECT_EQ(Run(chunk), "") << chunk;
}

TEST_F(LuaStateLibraries, RunTimeSourcesDefineValueTypesEventsAndBeats) {
    EXPECT_EQ(Run("assert(getmetatable(Vector3.New(1, 2, 3)) == Vector3)"
                  "assert((Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1)).z == 4)"
                  "assert(Color.New(1, 0, 0).a == 1 and Quaternion.New().w == 1)"
                  "assert(UpdateBeat and LateUpdateBeat and FixedUpdateBeat)"),
              "");
}

TEST_F(LuaStateLibraries, ErrorsBecomeLuaExceptionsWithTheirText) {
    EXPECT_THAT(Run("error('boom')"), HasSubstr("boom"));
    // An error object that is not a string is described by its type, unless a __tostring
    // metamethod supplies the text, as in the next check.
    EXPECT_EQ(Run("error({}, 0)"), "(error object is a table value)");
    EXPECT_EQ(Run("error(setmetatable({}, {__tostring = function() return 'custom' end}))"), "custom");
    EXPECT_EQ(Run("error(nil)"), "(error object is a nil value)");
    EXPECT_THAT(Run("this is not lua"), HasSubstr("'='"));
    // None of the failed chunks may leave its error value on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStateLibraries, RequireGoesThroughTheChunkLoader) {
    EXPECT_THAT(Run("require 'no/such/module'"), HasSubstr("no file 'no/such/module.lua' in the chunk loader"));
    EXPECT_EQ(Run("assert(require('ToLua/event') ~= nil)"), "");
}

class CountingLoader : public LuaInterface::LuaFileUtils {
public:
    // The module name arrives with its dot turned into a slash and without an extension. The
    // returned pointer leads into m_Chunk, so it holds while this loader lives; other names go to
    // the base class.
    const uint8_t* ReadFile(const std::string& fileName, size_t& length) override {
        ++reads;
        if (fileName == "fake/mod") {
            length = m_Chunk.size();
            return reinterpret_cast<const uint8_t*>(m_Chunk.data());
        }
        return LuaFileUtils::ReadFile(fileName, length);
    }
    int reads = 0;

private:
    std::string m_Chunk = "return { answer = 42 }";
};

TEST_F(LuaStateLibraries, HostLoaderOverridesReadFile) {
    CountingLoader loader; // constructing it makes it the current loader
    EXPECT_EQ(Run("assert(require('fake.mod').answer == 42)"), "");
    // Finding the module takes a single read, with no earlier tries under other names.
    EXPECT_EQ(loader.reads, 1);
}

TEST(LuaStateLifecycle, HandlesOutlivingTheStateAreDeadNotDangling) {
    auto state = std::make_unique<LuaInterface::LuaState>();
    state->OpenLibs();
    state->DoString("function f() return 1 end");
    std::shared_ptr<LuaInterface::LuaFunction> f = state->GetFunction("f");
    ASSERT_TRUE(f && f->IsAlive());
    // The handle now outlives its state. Calling through it must throw, while Dispose must still
    // work and leave the reference at -1.
    state.reset();
    EXPECT_FALSE(f->IsAlive());
    EXPECT_THROW(f->BeginPCall(), System::ObjectDisposedException);
    f->Dispose();
    EXPECT_EQ(f->GetReference(), -1);
}

} // namespace
