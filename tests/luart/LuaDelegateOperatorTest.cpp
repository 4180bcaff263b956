/*
 * Exercises the operators that scripts apply to delegates (call, plus, minus, equality and
 * Destroy) and the C++ helper that removes entries. C++ and Lua entries write to one log, so a
 * test can read which entries ran and in what order. SetGlobal and Global carry delegates into Lua
 * and back, while Calls runs a chunk and returns the log or the error. Removing a Lua-backed entry
 * queues its release until the state's Collect, so the lifetime tests check behaviour on both
 * sides of that step. Delegate types must be registered before they are pushed, which the
 * fixture's constructor does.
 */
#include "LuaTestSupport.h"

#include "luart/LuaDelegateRemove.h"
#include "luart/LuaDelegateSlots.h"
#include "luart/LuaDelegateStack.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

using namespace LuaTests;
using namespace LuaInterface;
using ::testing::HasSubstr;

namespace {

// Shares its signature with OtherAction but is a separate type, so the tests can show that adding
// and comparing go by type and not by signature.
struct IntAction : System::Delegate<void(int32_t)> {};
struct OtherAction : System::Delegate<void(int32_t)> {};
struct Concat : System::Delegate<std::optional<std::string>(std::optional<std::string>, int32_t)> {};

// What the C++ entries of the delegates below saw, in call order.
std::vector<std::string> s_Seen;

class LuaDelegateOperators : public LuaTest {
protected:
    LuaDelegateOperators() {
        // The log is a global that outlives the fixture, so it is emptied at both ends of a test.
        s_Seen.clear();
        LuaRegisterDelegateType<IntAction>();
        LuaRegisterDelegateType<OtherAction>();
        LuaRegisterDelegateType<Concat>();
        // Lua entries write into the same log through `seen`.
        lua_pushcfunction(L, [](lua_State* l) {
            s_Seen.push_back(luaL_checkstring(l, 1));
            return 0;
        });
        lua_setglobal(L, "seen");
        // Each function logs its own letter and its argument, so f(1) leaves "f1".
        state->DoString("function f(x) seen('f' .. x) end\n"
                        "function g(x) seen('g' .. x) end");
    }
    ~LuaDelegateOperators() override {
        // The slots are reached without a Lua state and so are not cleared with it; resetting them
        // stops one test's registrations from reaching the next.
        LuaDelegateSlotsReset();
        s_Seen.clear();
    }

    // Wraps a C++ lambda that logs the tag and the argument, so tag "n" called with 2 leaves "n2".
    // Each call makes a delegate of its own.
    static IntAction Native(const std::string& tag) {
        return MakeLuaDelegate<IntAction>(
            System::Delegate<void(int32_t)>([tag](int32_t x) { s_Seen.push_back(tag + std::to_string(x)); }));
    }
    template <class D>
    void SetGlobal(const char* name, const D& d) {
        LuaPush(L, d);
        lua_setglobal(L, name);
    }
    template <class D>
    D Global(const char* name) {
        lua_getglobal(L, name);
        // The delegate is taken out by value before the pop, while the userdata is still held by
        // the stack.
        D d = LuaCheck<D>(L, -1);
        lua_pop(L, 1);
        return d;
    }
    // `expected` is the calls made, or "error: " and a part of the error text.
    static void ExpectCalls(const std::string& got, const std::string& expected, const char* chunk) {
        static const std::string kError = "error: ";
        if (expected.rfind(kError, 0) == 0) {
            // An expected error is matched in two steps, the prefix and then part of the text, so
            // position details that Lua puts in front of a message do not matter.
            EXPECT_EQ(got.rfind(kError, 0), 0u) << chunk << " gave " << got;
            EXPECT_THAT(got, HasSubstr(expected.substr(kError.size()))) << chunk;
        } else {
            EXPECT_EQ(got, expected) << chunk;
        }
    }
    // Runs a chunk against an empty log and joins the entries with spaces. If the chunk fails, the
    // error is returned and calls logged before it are left out.
    std::string Calls(const std::string& chunk) {
        s_Seen.clear();
        const std::string error = Run(chunk);
        if (!error.empty()) return "error: " + error;
        std::string joined;
        for (const std::string& s : s_Seen) joined += (joined.empty() ? "" : " ") + s;
        return joined;
    }
};

TEST_F(LuaDelegateOperators, ScriptsCallDelegatesWithArgumentsAndResultsByKind) {
    SetGlobal("native", Native("n"));
    SetGlobal("concat", MakeLuaDelegate<Concat>(System::Delegate<std::optional<std::string>(std::optional<std::string>, int32_t)>(
                            [](std::optional<std::string> s, int32_t n) -> std::optional<std::string> {
                                if (!s) return std::nullopt;
                                return *s + std::to_string(n);
                            })));
    // The argument is cut to an integer before the C++ entry sees it, hence "n2".
    EXPECT_EQ(Calls("native(2.9)"), "n2");
    // Nil and a missing string map onto each other in both directions.
    EXPECT_EQ(Run("assert(concat('a', 1) == 'a1' and concat(nil, 1) == nil)"), "");
    EXPECT_THAT(Run("concat('a', {})"), HasSubstr("number expected, got table"));
    // A Lua-backed delegate called from Lua runs its function; its error reaches the script.
    SetGlobal("backed", LuaCreateDelegate<IntAction>(*state, state->GetFunction("f")));
    EXPECT_EQ(Calls("backed(3)"), "f3");
    state->DoString("function boom() error('kaput', 0) end");
    SetGlobal("failing", LuaCreateDelegate<IntAction>(*state, state->GetFunction("boom")));
    // The error crosses from the Lua function through the delegate and back into the calling
    // script, where pcall can catch it like an ordinary Lua error.
    EXPECT_EQ(Run("local ok, err = pcall(failing, 1)\n"
                  "assert(not ok and err:find('kaput', 1, true), tostring(err))"),
              "");
    // Everything above, including the failed calls, must leave the stack empty.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegateOperators, PlusAppendsFunctionsAndDelegatesOfTheSameType) {
    SetGlobal("native", Native("n"));
    SetGlobal("other", LuaCreateDelegate<OtherAction>(*state, state->GetFunction("g")));
    // A chunk that asserts and calls nothing is paired with an empty string, which fails if the
    // assertion raises an error.
    struct Case {
        const char* chunk;
        const char* calls;
    } cases[] = {
        {"(native + f)(1)", "n1 f1"},
        {"(f + native)(1)", "n1 f1"}, // appended whichever side the function is on
        {"(native + f + g)(2)", "n2 f2 g2"},
        {"(native + native)(3)", "n3 n3"},
        {"local d = native + f; (d + native)(4)", "n4 f4 n4"},
        {"(native + nil)(5)", "n5"},
        {"assert(rawequal(native + nil, native))", ""},
        {"local x = native + 1", "error: function expected, got number"},
        {"local x = native + {}", "error: function expected, got table"},
        {"local x = native + other", "error: Delegates must be of the same type."},
    };
    for (const Case& c : cases) {
        // Adding nil returns the very same userdata, which the rawequal row proves. Numbers and
        // tables are refused instead of being treated as nothing to add.
        const std::string got = Calls(c.chunk);
        ExpectCalls(got, c.calls, c.chunk);
    }
    // The result is a delegate the program can take back and call.
    EXPECT_EQ(Run("combined = native + f"), "");
    // Run does not clear the log as Calls does, and the delegate is invoked from C++ here, outside
    // Calls.
    s_Seen.clear();
    Global<IntAction>("combined")(7);
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"n7", "f7"}));
}

TEST_F(LuaDelegateOperators, MinusRemovesOneEntryByFunctionOrByDelegate) {
    SetGlobal("native", Native("n"));
    SetGlobal("stranger", Native("s"));
    // Minus takes away one match: native + f + f - f still logs "f2" once. When the right side is
    // itself combined, as in d - (f + native), just the Lua-backed entry goes and "n4" remains.
    // Removing the last entry gives nil, and finding no match returns the same userdata.
    struct Case {
        const char* chunk;
        const char* calls;
    } cases[] = {
        {"(native + f + g - f)(1)", "n1 g1"},
        {"(native + f + f - f)(2)", "n2 f2"}, // only the first entry over f
        {"(native + f - native)(3)", "f3"},   // the program's entry, by the platform's removal
        {"local d = native + f; (d - (f + native))(4)", "n4"}, // an equal Lua-backed entry
        {"assert((native + f - native - f) == nil)", ""},
        {"local d = native + f; assert(rawequal(d - g, d) and rawequal(d - stranger, d) and rawequal(d - nil, d))", ""},
        {"local x = f - native", "error: cannot remove a delegate from a function"},
        {"local x = native - 5", "error: function expected, got number"},
    };
    for (const Case& c : cases) {
        const std::string got = Calls(c.chunk);
        ExpectCalls(got, c.calls, c.chunk);
    }
}

TEST_F(LuaDelegateOperators, ARemovedEntryWorksUntilTheNextCollectionAndOtherHoldersAfter) {
    SetGlobal("native", Native("n"));
    // The entry is removed from the result, not from withF, so withF still refers to the event
    // whose release is now queued.
    EXPECT_EQ(Run("withF = native + f\n"
                  "withoutF = withF - f"),
              "");
    EXPECT_EQ(Calls("withF(1)"), "n1 f1") << "still callable before the collection step";
    state->Collect();
    // The C++ entry runs before the released one raises its error, but Calls reports the error
    // alone.
    EXPECT_THAT(Calls("withF(2)"), HasSubstr("the event object was released"));
    EXPECT_EQ(Calls("withoutF(3)"), "n3");

    // Another holder of g's event object keeps its callback across the removal.
    const IntAction kept = LuaCreateDelegate<IntAction>(*state, state->GetFunction("g"));
    // The removal gives up the hold taken by the sum; kept has its own hold on the same event
    // object, so it still works after the collection.
    EXPECT_EQ(Run("local d = (native + g) - g"), "");
    state->Collect();
    s_Seen.clear();
    kept(4);
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"g4"}));
}

TEST_F(LuaDelegateOperators, ResultsHoldTheirOwnEntriesSoReleasingAnOperandKeepsThemWorking) {
    // A component's setter takes the new value, then releases the one it replaces.
    auto fn = state->GetFunction("f");
    const IntAction stored = LuaCreateDelegate<IntAction>(*state, fn);
    SetGlobal("stored", stored);
    EXPECT_EQ(Run("replacement = stored + g"), "");
    const IntAction replacement = Global<IntAction>("replacement");
    // Releases the replaced value while its successor is in use. The sum must have taken its own
    // hold on f when it was made, or the call below would fail.
    ASSERT_EQ(ReleaseLuaEntries(stored), 1);
    s_Seen.clear();
    replacement(5);
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"f5", "g5"}));
    EXPECT_GT(fn->GetReference(), 0);
    ReleaseLuaEntries(replacement);
    EXPECT_LE(fn->GetReference(), 0) << "the last holder released the function";
}

TEST_F(LuaDelegateOperators, EqualityAndDestroy) {
    const IntAction a = LuaCreateDelegate<IntAction>(*state, state->GetFunction("f"));
    const IntAction b = LuaCreateDelegate<IntAction>(*state, state->GetFunction("f"));
    SetGlobal("a", a);
    SetGlobal("b", b);
    SetGlobal("other", LuaCreateDelegate<OtherAction>(*state, state->GetFunction("f")));
    // The first two are different userdata yet equal, as both refer to the event for f under one
    // type. The third has the same function under another type, and a + f differs because it has
    // two entries.
    EXPECT_EQ(Run("assert(not rawequal(a, b) and a == b)\n"
                  "assert(a ~= other)\n"
                  "assert((a + f) ~= a)"),
              "");
    auto fn = state->GetFunction("f");
    // The temporaries above held entries too; once collected only a, b and
    // other hold the event object.
    EXPECT_EQ(Run("collectgarbage('collect')\n"
                  "a:Destroy(); b:Destroy(); other:Destroy()"),
              "");
    EXPECT_LE(fn->GetReference(), 0) << "the last holders released the function";
    // Destroy releases the entries but leaves the userdata in the global, so calling it reaches
    // the released event and raises an error.
    EXPECT_THAT(Calls("a(1)"), HasSubstr("the event object was released"));
}

TEST_F(LuaDelegateOperators, RemovalHelpersForTheFactory) {
    auto f = state->GetFunction("f");
    const System::Delegate<void(int32_t)> native = Native("n");
    const auto plain = LuaCreateDelegate<IntAction>(*state, f);
    state->DoString("self = {}");
    const auto withSelf = LuaCreateDelegate<IntAction>(*state, f, state->GetTable("self"));
    // The order matters for the checks below: self form first, the C++ entry second, the plain
    // form last.
    const System::Delegate<void(int32_t)> combined = withSelf + native + plain;

    // By function: the earlier of the two entries over f goes; nothing is freed yet.
    const auto byFunction = LuaRemoveDelegate(combined, f);
    ASSERT_EQ(byFunction.Count(), 2u);
    // Matching by function ignores the self table, so the first entry goes and the C++ entry moves
    // from index 1 to index 0.
    EXPECT_EQ(byFunction.Entries()[0].target, native.Entries()[0].target);
    EXPECT_EQ(state->PendingReleaseCount(), 1u);
    // By an equal delegate made separately for the same function.
    const auto byDelegate = LuaRemoveDelegate(combined, LuaCreateDelegate<IntAction>(*state, f));
    EXPECT_EQ(byDelegate.Count(), 2u);
    // Matching by delegate does compare the self table. The plain delegate matches the last entry,
    // not the first, so the C++ entry stays at index 1.
    EXPECT_EQ(byDelegate.Entries()[1].target, native.Entries()[0].target);
    // Not Lua-backed: the platform's removal, nothing queued.
    const size_t pending = state->PendingReleaseCount();
    EXPECT_EQ(LuaRemoveDelegate(combined, native).Count(), 2u);
    EXPECT_EQ(state->PendingReleaseCount(), pending);
    // No match: the delegate itself.
    const auto lone = LuaRemoveDelegate(native, f);
    // With nothing to remove, the result still equals the input.
    EXPECT_TRUE(lone == native);
    // A null function is rejected as an argument, whereas a null delegate on the left fails as a
    // null reference when the right side is a function or is Lua-backed. With a C++ delegate on
    // the right, the result is simply null.
    EXPECT_THROW(LuaRemoveDelegate(combined, std::shared_ptr<LuaFunction>()), System::ArgumentNullException);
    EXPECT_THROW(LuaRemoveDelegate(System::Delegate<void(int32_t)>(), f), System::NullReferenceException);
    EXPECT_THROW(LuaRemoveDelegate(System::Delegate<void(int32_t)>(), plain), System::NullReferenceException);
    EXPECT_TRUE(LuaRemoveDelegate(System::Delegate<void(int32_t)>(), native).IsNull()) << "not Lua-backed: no walk";
    // Carries out the queued releases and empties the queue.
    state->Collect();
    EXPECT_EQ(state->PendingReleaseCount(), 0u);
}

} // namespace
