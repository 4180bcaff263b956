/*
 * Covers the per-type slots through which delegates cross between C++ and Lua: a type check, a
 * push and a create callback for each delegate type. Registering a type fills its three slots and
 * LuaDelegateSlotsReset empties them, so each fixture resets them when it ends. A delegate made
 * from a Lua function can be pushed as a userdata, recognised by its exact type and taken back
 * into C++ to be called. A missing function yields a shared default delegate that does nothing,
 * which is different from a null delegate, the counterpart of nil.
 */
#include "luart/LuaDelegateSlots.h"
#include "luart/LuaDelegateStack.h"

#include "LuaTestSupport.h"

#include "luart/LuaStack.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace LuaInterface;

namespace {

// Two rows of one signature: distinct delegate types all the same.
struct ActionA : System::Delegate<void()> {};
// Has the same signature as ActionA, so a check that looked at the signature alone would accept
// one for the other.
struct ActionB : System::Delegate<void()> {};
struct IntToInt : System::Delegate<int32_t(int32_t)> {};

struct QuaternionGetter : System::Delegate<KilnEngine::Quaternion()> {};
struct ColorGetter : System::Delegate<KilnEngine::Color()> {};
struct Concat : System::Delegate<std::optional<std::string>(std::optional<std::string>, std::optional<std::string>)> {};
struct Validator : System::Delegate<char16_t(std::optional<std::string>, int32_t, char16_t)> {};
struct Comparison : System::Delegate<int32_t(int32_t, int32_t)> {};
struct ObjectPredicate : System::Delegate<bool(KilnEngine::Ref<KilnEngine::SceneObject>)> {};

// An ordinary class with no delegate base, pushed below to show that being a bridge userdata is
// not enough to pass a delegate check.
struct PlainObject {
    int value = 0;
};

class LuaDelegateSlotsTest : public LuaTests::LuaTest {
protected:
    LuaDelegateSlotsTest() {
        LuaRegisterDelegateType<ActionA>();
        LuaRegisterDelegateType<ActionB>();
        LuaRegisterDelegateType<IntToInt>();
    }
    // The slots are reached through static calls without a Lua state, so closing the state would
    // not empty them.
    ~LuaDelegateSlotsTest() override { LuaDelegateSlotsReset(); }

    // Defines a global function from text and returns a reference to it; the name also stays
    // available to scripts.
    std::shared_ptr<LuaFunction> Define(const std::string& name, const std::string& params, const std::string& body) {
        state->DoString("function " + name + "(" + params + ") " + body + " end");
        return state->GetFunction(name);
    }
};

TEST_F(LuaDelegateSlotsTest, ChecksTellTypesOfEqualSignatureApart) {
    auto fn = Define("noop", "", "");
    // Create() returns the callback stored in the slot, and the second pair of parentheses calls
    // it.
    const ActionA a = LuaDelegateSlots<ActionA>::Create()(*state, fn, nullptr);
    const ActionB b = LuaDelegateSlots<ActionB>::Create()(*state, fn, nullptr);
    KilnEngine::Ref<KilnEngine::SceneObject> gone = KilnEngine::SceneObject::Create("gone");

    struct Row {
        const char* what;
        std::function<void()> push; // pushes one value; none pushes nothing
        bool asA;
        bool asB;
    };
    // Nil passes both checks because it stands for a missing delegate, but an index above the top
    // does not. Functions and callable tables fail, since the check does not ask whether a value
    // could be turned into a delegate. The foreign userdata is zeroed and sized like ObjectBox, so
    // a check that reads it as a box stays within its memory.
    const std::vector<Row> rows = {
        {"nil", [&] { lua_pushnil(L); }, true, true},
        {"above the top", nullptr, false, false},
        {"delegate of A", [&] { LuaPushDelegate(L, a); }, true, false},
        {"delegate of B", [&] { LuaPushDelegate(L, b); }, false, true},
        {"default of A", [&] { LuaPushDelegate(L, LuaDefaultDelegate<ActionA>::Get()); }, true, false},
        {"Lua function", [&] { lua_getglobal(L, "noop"); }, false, false},
        {"table with __call", [&] { state->DoString("t = setmetatable({}, {__call = noop})"); lua_getglobal(L, "t"); }, false, false},
        {"number", [&] { lua_pushnumber(L, 1); }, false, false},
        {"string", [&] { lua_pushstring(L, "noop"); }, false, false},
        {"boolean", [&] { lua_pushboolean(L, 1); }, false, false},
        {"light userdata", [&] { lua_pushlightuserdata(L, &L); }, false, false},
        {"foreign userdata", [&] { std::memset(lua_newuserdata(L, sizeof(detail::ObjectBox)), 0, sizeof(detail::ObjectBox)); }, false, false},
        {"program object", [&] { LuaPush(L, std::make_shared<PlainObject>()); }, false, false},
        {"live engine object", [&] { LuaPush(L, gone); }, false, false},
    };
    for (const Row& row : rows) {
        const int top = lua_gettop(L);
        if (row.push) row.push();
        // A row without a push tests the index just past the top, which Lua treats as no value.
        const int at = row.push ? -1 : top + 1;
        EXPECT_EQ(LuaDelegateSlots<ActionA>::Check()(L, at), row.asA) << row.what;
        EXPECT_EQ(LuaDelegateSlots<ActionB>::Check()(L, at), row.asB) << row.what;
        // A check may look at a value but must not pop it or leave anything behind.
        EXPECT_EQ(lua_gettop(L), row.push ? top + 1 : top) << row.what;
        lua_settop(L, top);
    }

    // A bridge userdata whose object is gone passes any delegate check.
    LuaPush(L, gone);
    // The userdata was pushed while the object was alive. Once the object is destroyed it counts
    // as missing, like nil, although the live object was refused in the table above.
    KilnEngine::Object::DestroyImmediate(gone);
    EXPECT_TRUE(LuaDelegateSlots<ActionA>::Check()(L, -1));
    EXPECT_TRUE(LuaCheckDelegateType<IntToInt>(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaDelegateSlotsTest, PushesReuseOneUserdataAndShareOneMetatable) {
    const int top = lua_gettop(L);
    // The push callback takes a pointer, and a null one becomes nil.
    LuaDelegateSlots<ActionA>::Push()(L, nullptr);
    EXPECT_TRUE(lua_isnil(L, -1));
    LuaPushDelegate(L, ActionA{}); // a null delegate is missing too
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);

    auto fn = Define("noop", "", "");
    const ActionA a = LuaCreateDelegate<ActionA>(*state, fn);
    const ActionA copy = a;
    const ActionB b = LuaCreateDelegate<ActionB>(*state, fn);
    // From here the slots above top hold, in order, a, its copy, b and the default of ActionB. The
    // index arithmetic below depends on that order.
    LuaDelegateSlots<ActionA>::Push()(L, &a);
    LuaPushDelegate(L, copy);
    LuaDelegateSlots<ActionB>::Push()(L, &b);
    LuaPushDelegate(L, LuaDefaultDelegate<ActionB>::Get());
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA) << "a default delegate is a userdata, not nil";
    // The copy refers to the same function and type, so the push finds the userdata already made
    // for the original.
    EXPECT_TRUE(lua_rawequal(L, top + 1, top + 2));
    EXPECT_FALSE(lua_rawequal(L, top + 1, top + 3));
    // Compares the metatable of each later value with that of the first, popping the pair every
    // time so the indices stay valid. The types share a metatable, so it cannot be what tells them
    // apart.
    for (int i = top + 2; i <= top + 4; ++i) {
        lua_getmetatable(L, top + 1);
        lua_getmetatable(L, i);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << "value " << i - top;
        lua_pop(L, 2);
    }
    EXPECT_EQ(LuaToDelegate<ActionA>(L, top + 1)->Count(), 1u);
    // Asking for the wrong type gives a null pointer instead of an error.
    EXPECT_EQ(LuaToDelegate<ActionB>(L, top + 1), nullptr);
    lua_settop(L, top);
}

TEST_F(LuaDelegateSlotsTest, PushedDelegateCallsBackIntoLua) {
    auto fn = Define("twice", "x", "return x * 2");
    const IntToInt d = LuaDelegateSlots<IntToInt>::Create()(*state, fn, nullptr);
    // Lua hands the pushed delegate back to C++, which calls it.
    lua_pushcfunction(L, [](lua_State* L) {
        // A null pointer would give -1, so the expected 42, twice 21, also proves that the
        // delegate was recognised.
        const IntToInt* held = LuaToDelegate<IntToInt>(L, 1);
        lua_pushinteger(L, held ? held->Invoke(21) : -1);
        return 1;
    });
    lua_setglobal(L, "invoke");
    LuaPushDelegate(L, d);
    lua_setglobal(L, "held");
    const int top = lua_gettop(L);
    // Eval leaves its result on the stack, which is why the test pops one value before comparing
    // the top.
    Eval("invoke(held)");
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), top);

    state->DoString("obj = { base = 100 }");
    // The table goes first, so the function gets obj and 5, and 100 + 5 gives 105.
    const IntToInt withSelf = LuaCreateDelegate<IntToInt>(*state, Define("add", "self, x", "return self.base + x"),
                                                          state->GetTable("obj"));
    EXPECT_EQ(withSelf.Invoke(5), 105);
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaDelegateSlotsTest, NilFunctionGivesTheSharedDefault) {
    const IntToInt first = LuaDelegateSlots<IntToInt>::Create()(*state, nullptr, nullptr);
    // With no function the self table is ignored, and the result is the same shared default.
    const IntToInt second = LuaCreateDelegate<IntToInt>(*state, nullptr, state->GetTable("_G"));
    EXPECT_FALSE(first.IsNull());
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(LuaDefaultDelegate<IntToInt>::IsDefault(first));
    // The default ignores its argument and returns zero.
    EXPECT_EQ(first.Invoke(9), 0);
    // A released function reference is a nil function too.
    auto released = Define("gone", "x", "return x");
    released->Dispose();
    EXPECT_TRUE(LuaDefaultDelegate<IntToInt>::IsDefault(LuaCreateDelegate<IntToInt>(*state, released)));
    const int top = lua_gettop(L);
    LuaPushDelegate(L, first);
    LuaPushDelegate(L, second);
    // Equal delegates made by separate calls still arrive as one userdata.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, top);
    // Defaults of equal signatures are not the same method.
    const ActionA a = LuaDefaultDelegate<ActionA>::Get();
    const ActionB b = LuaDefaultDelegate<ActionB>::Get();
    // The distinct method values let defaults of two types be told apart even when their
    // signatures match.
    EXPECT_NE(a.Entries().at(0).method, b.Entries().at(0).method);
}

// Runs without a fixture, since default delegates need neither a Lua state nor registration.
TEST(LuaDefaultDelegateTest, DoNothingMethodsReturnTheDefaultResult) {
    const KilnEngine::Quaternion q = LuaDefaultDelegate<QuaternionGetter>::Get().Invoke();
    EXPECT_EQ(q.x, 0.0f);
    // The result is all zeros, so code that expects a valid rotation from a missing callback will
    // not get one.
    EXPECT_EQ(q.w, 0.0f) << "not the identity rotation";
    EXPECT_EQ(LuaDefaultDelegate<ColorGetter>::Get().Invoke().a, 0.0f);
    EXPECT_EQ(LuaDefaultDelegate<Concat>::Get().Invoke("a", "b"), std::nullopt);
    EXPECT_EQ(LuaDefaultDelegate<Validator>::Get().Invoke(std::nullopt, 3, u'x'), u'\0');
    EXPECT_EQ(LuaDefaultDelegate<Comparison>::Get().Invoke(1, 2), 0);
    EXPECT_FALSE(LuaDefaultDelegate<ObjectPredicate>::Get().Invoke({}));
    LuaDefaultDelegate<ActionA>::Get().Invoke();
}

TEST_F(LuaDelegateSlotsTest, SlotsAreEmptyUntilRegisteredAndAfterReset) {
    EXPECT_FALSE(LuaDelegateSlots<Comparison>::Check());
    // Passing null leaves the slot empty instead of storing a callback that cannot be called.
    LuaDelegateSlots<Comparison>::InitCheck(nullptr);
    EXPECT_FALSE(LuaDelegateSlots<Comparison>::Check()) << "a missing callback is ignored";
    LuaRegisterDelegateType<Comparison>();
    EXPECT_TRUE(LuaDelegateSlots<Comparison>::Check() && LuaDelegateSlots<Comparison>::Push() &&
                LuaDelegateSlots<Comparison>::Create());
    LuaDelegateSlotsReset();
    EXPECT_FALSE(LuaDelegateSlots<Comparison>::Check());
    // The reset covers the types registered by the fixture as well as the one registered in this
    // test.
    EXPECT_FALSE(LuaDelegateSlots<ActionA>::Push());
}

} // namespace

namespace {

// Registers nothing itself, so each test chooses its delegate types; the reset at the end is still
// needed.
class LuaDelegateArgumentTest : public LuaTests::LuaTest {
protected:
    ~LuaDelegateArgumentTest() override { LuaDelegateSlotsReset(); }
};

TEST_F(LuaDelegateArgumentTest, ArgumentsConvertByKind) {
    LuaRegisterDelegateType<IntToInt>();
    state->DoString("function triple(x) return x * 3 end");
    const int top = lua_gettop(L);

    lua_pushnil(L);
    EXPECT_TRUE(LuaCheck<IntToInt>(L, -1).IsNull()) << "nil is a missing delegate, not the default";
    lua_getglobal(L, "triple");
    // A plain function is turned into a delegate on the way in, so 4 comes back as 12.
    const IntToInt made = LuaCheck<IntToInt>(L, -1);
    EXPECT_EQ(made.Invoke(4), 12);
    LuaPush(L, made);
    EXPECT_TRUE(LuaIs<IntToInt>(L, -1));
    // Index -2 is the original function. LuaCheck converts it, but LuaIs refuses it, so overload
    // selection and argument conversion follow different rules.
    EXPECT_FALSE(LuaIs<IntToInt>(L, -2)) << "a plain function is no delegate in an overload test";
    // A delegate that went to Lua and came back equals the one that was sent.
    EXPECT_TRUE(LuaCheck<IntToInt>(L, -1) == made);
    lua_pushnumber(L, 3);
    EXPECT_THROW(LuaCheck<IntToInt>(L, -1), LuaTypeError);
    LuaPush(L, LuaDefaultDelegate<ActionA>::Get());
    EXPECT_THROW(LuaCheck<IntToInt>(L, -1), LuaTypeError) << "a delegate of another type";
    // The five values are nil, the function, the delegate, the number and the default. The
    // conversions added nothing, not even those that threw.
    EXPECT_EQ(lua_gettop(L), top + 5);
    lua_settop(L, top);

    // Overload tests consult the type-check slot that Register filled.
    LuaDelegateSlots<IntToInt>::InitCheck([](lua_State*, int) { return false; });
    lua_pushnil(L);
    EXPECT_FALSE(LuaIs<IntToInt>(L, -1));
    lua_settop(L, top);
}

} // namespace
