/*
 * Checks how C++ vectors look to Lua scripts and how Lua values come back as vectors. A test
 * publishes a vector as a global or pushes it directly, lets a script read, write or misuse it,
 * then inspects the C++ side. A vector held by shared_ptr stays one object on both sides, while a
 * vector passed by value becomes a separate userdata on each push. LuaCheck and LuaIs cover the
 * way back, where a Lua table may stand in for an array.
 */
#include "LuaTestSupport.h"

#include "luart/LuaStack.h"

#include "kiln/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace LuaTests;
using namespace LuaInterface;
using ::testing::HasSubstr;

namespace {

class LuaArrays : public LuaTest {
protected:
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        // LuaPush leaves the value on top and lua_setglobal pops it, so the stack ends at its old
        // height. The closing lua_gettop checks rely on that.
        LuaPush(L, value);
        lua_setglobal(L, name);
    }
};

TEST_F(LuaArrays, ScriptsSeeArrayUserdataWithLengthZeroBasedIndexAndToTable) {
    auto names = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"ann", "bob", "cy"});
    SetGlobal("names", names);
    SetGlobal("bytes", std::vector<uint8_t>{'a', 0, 'b'});
    EXPECT_EQ(Run("assert(type(names) == 'userdata' and tostring(names) == 'string[]')\n"
                  "assert(names.Length == 3 and #names == 3)\n"
                  "assert(names[0] == 'ann' and names[2] == 'cy')\n"
                  "local t = names:ToTable()\n"
                  "assert(type(t) == 'table' and #t == 3 and t[1] == 'ann' and t[3] == 'cy')\n"
                  "names[1] = 'ben'\n"
                  // A byte array is an array, not a Lua string.
                  "assert(type(bytes) == 'userdata' and tostring(bytes) == 'byte[]')\n"
                  "assert(bytes.Length == 3 and bytes[1] == 0 and bytes[2] == 98)\n"
                  "bytes[0] = 300"),
              "");
    // A shared array is the program's own vector: the write is seen here.
    EXPECT_EQ((*names)[1], "ben");
    // push_back may move the vector's storage, so the userdata has to go through the shared vector
    // on each access. A remembered length would miss 'dee', and a remembered data pointer could
    // dangle.
    names->push_back("dee");
    EXPECT_EQ(Run("assert(names.Length == 4 and names[3] == 'dee')"), "");
    // 300 is 256 + 44, so the write in the first chunk stored 44 and raised no error.
    EXPECT_EQ(Run("assert(bytes[0] == 44)"), "") << "a byte keeps the low bits, as integer results do";
}

TEST_F(LuaArrays, BadIndexesAndValuesFailWithTheirTexts) {
    SetGlobal("names", std::make_shared<std::vector<std::string>>(std::vector<std::string>{"ann"}));
    const struct {
        const char* chunk;
        const char* text;
    } cases[] = {
        {"local x = names[1]", "Index was outside the bounds of the array."},
        {"local x = names[-1]", "Index was outside the bounds of the array."},
        {"names[5] = 'x'", "Index was outside the bounds of the array."},
        {"names[0] = {}", "string expected, got table"},
        {"names.Length = 3", "field or property Length is read-only"},
        {"names.Count = 3", "field or property Count does not exist"},
    };
    for (const auto& c : cases) EXPECT_THAT(Run(c.chunk), HasSubstr(c.text)) << c.chunk;
    // Reading an unknown member gives nil, although writing the same member raised an error above.
    // The element is still 'ann', so the rejected table did not change it.
    EXPECT_EQ(Run("assert(names.Count == nil and names[0] == 'ann')"), "");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaArrays, SharedArraysKeepOneIdentityAndValuesAreCopies) {
    auto shared = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    const std::vector<int> plain{1, 2};
    const int top = lua_gettop(L);
    LuaPush(L, shared);
    LuaPush(L, shared);
    // lua_rawequal ignores __eq, so this holds only when both pushes yield the very same userdata.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    LuaPush(L, plain);
    LuaPush(L, plain);
    EXPECT_FALSE(lua_rawequal(L, -1, -2)) << "a vector by value has no identity";
    LuaPush(L, std::shared_ptr<std::vector<int>>());
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);
}

TEST_F(LuaArrays, ReadsTakeArraysOfTheirElementKindOrLuaTables) {
    auto shared = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"x", "y"});
    SetGlobal("shared", shared);
    SetGlobal("numbers", std::vector<int>{4, 5});

    lua_getglobal(L, "shared");
    EXPECT_EQ(LuaCheck<std::shared_ptr<std::vector<std::string>>>(L, -1).get(), shared.get())
        << "the program gets its own vector back";
    EXPECT_EQ(LuaCheck<std::vector<std::string>>(L, -1), *shared);
    EXPECT_TRUE(LuaIs<std::vector<std::string>>(L, -1));
    EXPECT_FALSE(LuaIs<std::vector<int>>(L, -1));
    lua_pop(L, 1);

    Eval("{ 'p', 'q' }");
    EXPECT_EQ(LuaCheck<std::vector<std::string>>(L, -1), (std::vector<std::string>{"p", "q"}));
    // A table has no C++ vector behind it, so asking for a shared_ptr yields a newly filled
    // vector.
    EXPECT_EQ(*LuaCheck<std::shared_ptr<std::vector<std::string>>>(L, -1), (std::vector<std::string>{"p", "q"}));
    lua_pop(L, 1);

    lua_pushnil(L);
    EXPECT_EQ(LuaCheck<std::shared_ptr<std::vector<std::string>>>(L, -1), nullptr);
    lua_pop(L, 1);

    const struct {
        const char* expression;
        const char* text;
    } wrong[] = {
        {"numbers", "string[] expected, got int[]"},
        {"'xy'", "string[] expected, got string"},
        {"nil", "string[] expected, got nil"},
        {"{ 'a', {} }", "string expected, got table"},
    };
    for (const auto& w : wrong) {
        Eval(w.expression);
        try {
            // The last case is a table and passes as a container; its second element fails, so the
            // text names the element type, not string[].
            LuaCheck<std::vector<std::string>>(L, -1);
            ADD_FAILURE() << w.expression << " was accepted";
        } catch (const LuaTypeError& e) {
            EXPECT_EQ(e.Message(), w.text) << w.expression;
        }
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaArrays, EngineObjectElementsReadAsNilOnceDestroyed) {
    state->BeginModule("KilnEngine");
    state->BeginClass("Object");
    state->EndClass();
    state->BeginClass("SceneObject", "KilnEngine.Object");
    state->EndClass();
    state->EndModule();
    auto live = KilnEngine::SceneObject::Create("live");
    auto doomed = KilnEngine::SceneObject::Create("doomed");
    SetGlobal("objects", std::vector<KilnEngine::Ref<KilnEngine::SceneObject>>{live, doomed});
    // The vector in Lua still holds a Ref to the destroyed object, so its slot remains and index 1
    // has to read as nil.
    KilnEngine::Object::DestroyImmediate(doomed);
    EXPECT_EQ(Run("assert(tostring(objects) == 'KilnEngine.SceneObject[]')\n"
                  "assert(getmetatable(objects[0]) == KilnEngine.SceneObject and objects[1] == nil)"),
              "");
    KilnEngine::Object::DestroyImmediate(live);
}

} // namespace
