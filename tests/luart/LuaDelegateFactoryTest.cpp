/*
 * Checks how a Lua function becomes a typed C++ delegate: how results and arguments convert by
 * kind, and how the event objects behind the delegates are shared, compared and released. A
 * typical case defines a global Lua function, wraps it with LuaDelegateFactory, calls the delegate
 * and compares the Lua stack top before and after the call. The first fixture renders results and
 * errors as text, so that tables of rows can state what they expect. Lifetime cases depend on the
 * order of Create, Dispose and ReleaseLuaEntries, because several delegates can hold one event
 * object. The object-argument fixture registers classes and an enum before any call, since the
 * expected texts contain their registered names.
 */
#include "luart/LuaDelegateFactoryBase.h"

#include "LuaTestSupport.h"

#include "luart/LuaTrampoline.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Rect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace LuaInterface;

namespace {

// Lets a test state a Lua expression and the C++ types around it, and get text back. The members
// state and L come from the LuaTest base.
class LuaDelegateCall : public LuaTests::LuaTest {
public:
    // Pastes the pieces into the source of a global function, runs it and fetches a reference by
    // name. Each call with the same name overwrites the global, so a helper such as Run can use
    // one name for every row.
    std::shared_ptr<LuaFunction> Define(const std::string& name, const std::string& params, const std::string& body) {
        state->DoString("function " + name + "(" + params + ") " + body + " end");
        return state->GetFunction(name);
    }

    // Invokes a delegate of R(A) over `function(x) return <expr> end` and
    // renders the result, or "throws: <text>" for a LuaException; the stack
    // top must be where it was either way.
    template <class R, class A>
    std::string Run(const std::string& expr, A arg) {
        // The expression goes straight after "return", so an empty one yields a function with no
        // result at all, which differs from returning nil, and "x, 99" yields two results.
        auto fn = Define("probe", "x", "return " + expr);
        auto d = LuaDelegateFactory<R(A)>::Create(*state, fn);
        // Taken after Create and just before the call, so the comparison below covers the call
        // alone.
        const int top = lua_gettop(L);
        std::string rendered;
        try {
            // The result is rendered inside the try because conversion errors such as "number
            // expected, got table" are thrown by the call too. Exceptions other than LuaException
            // pass through and fail the test.
            rendered = Render(d(arg));
        } catch (const LuaException& e) {
            rendered = "throws: " + e.Message();
        }
        // Reached on the normal path and after a caught exception, so a row that fails must
        // restore the stack as well.
        EXPECT_EQ(lua_gettop(L), top) << expr;
        return rendered;
    }

    // What the Lua function sees of its argument: its type and its text.
    template <class A>
    std::string Seen(A arg) {
        // A string is reported by its byte length instead of its text, which shows whether
        // embedded zero bytes survived: three bytes with a zero in the middle give "string:3".
        // Other values go through tostring.
        auto fn = Define("seen", "x", "return type(x) .. ':' .. (type(x) == 'string' and #x or tostring(x))");
        // Dereferencing the optional is valid because the Lua function returns a concatenated
        // string for whatever it is given.
        return *LuaDelegateFactory<std::optional<std::string>(A)>::Create(*state, fn)(arg);
    }

    static std::string Render(bool v) { return v ? "true" : "false"; }
    static std::string Render(int32_t v) { return std::to_string(v); }
    static std::string Render(uint32_t v) { return std::to_string(v); }
    // The prefix shows that the char16_t overload ran; without it a character 65 and an integer 65
    // would render alike.
    static std::string Render(char16_t v) { return "u" + std::to_string(static_cast<unsigned>(v)); }
    // Compares with the float literal exactly, because std::to_string prints six decimals and
    // would hide a small error in narrowing Lua's double 0.1 to a float.
    static std::string Render(float v) { return v == 0.1f ? "0.1f" : std::to_string(v); }
    static std::string Render(double v) { return std::to_string(v); }
    static std::string Render(int64_t v) { return "i64:" + std::to_string(v); }
    // The quotes keep a string holding the word null apart from a missing string.
    static std::string Render(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "null"; }
};

using Runner = std::function<std::string(LuaDelegateCall&, const std::string&)>;

// The argument value is a template parameter, so the lambda captures nothing and the row has to
// supply just the expression.
template <class R, class A, A Arg>
Runner As() {
    return [](LuaDelegateCall& t, const std::string& expr) { return t.Run<R, A>(expr, Arg); };
}

} // namespace

TEST_F(LuaDelegateCall, ResultsAreReadAndConvertedByKindWithTheStackRestored) {
    const Runner Int = As<int32_t, int32_t, 7>();
    const Runner UInt = As<uint32_t, int32_t, 7>();
    const Runner Char = As<char16_t, char16_t, u'A'>();
    const Runner Bool = As<bool, int32_t, 7>();
    const Runner Text = As<std::optional<std::string>, int32_t, 7>();
    const Runner Float = As<float, int32_t, 7>();
    const Runner Double = As<double, int32_t, 7>();
    const Runner Long = As<int64_t, int32_t, 7>();
    // The run member is a reference to one of the Runner locals above, which therefore have to
    // outlive the rows.
    struct Row {
        const char* expr;
        const Runner& run;
        const char* expected;
    };
    // Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and numeric strings are
    // accepted. Only the first of several results is read. As uint32_t, -1 wraps to 4294967295; as
    // char16_t, 65536 + 66 keeps its low 16 bits, 66. For bool, nil means false, yet 0 is refused.
    // For text, nil is a null string, while returning nothing at all is an error.
    const std::vector<Row> rows = {
        {"2.9", Int, "2"},
        {"-2.9", Int, "-2"},
        {"'42'", Int, "42"},
        {"x * 3", Int, "21"},
        {"x, 99", Int, "7"},
        {"{}", Int, "throws: number expected, got table"},
        {"", Int, "throws: number expected, got no value"},
        {"-1", UInt, "4294967295"},
        {"3.7", UInt, "3"},
        {"x + 0.9", Char, "u65"},
        {"65536 + 66", Char, "u66"},
        {"nil", Bool, "false"},
        {"x == 7", Bool, "true"},
        {"0", Bool, "throws: boolean expected, got number"},
        {"", Bool, "throws: boolean expected, got no value"},
        {"nil", Text, "null"},
        {"12", Text, "'12'"},
        {"", Text, "throws: string expected, got no value"},
        {"0.1", Float, "0.1f"},
        {"'1.5'", Double, "1.500000"},
        {"5", Long, "i64:5"},
        {"error('boom', 0)", Int, "throws: boom"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.run(*this, row.expr), row.expected) << "return " << row.expr;
}

TEST_F(LuaDelegateCall, SelfFormPassesTheTableFirstAndNilOnceItIsReleased) {
    // Returns -1 for a nil self, so the result alone tells whether the table or nil arrived.
    auto fn = Define("add", "self, x", "if self == nil then return -1 end return self.base + x");
    state->DoString("obj = { base = 100 }");
    auto self = state->GetTable("obj");
    // Passing a table picks the self form: the call becomes add(obj, 5), and 100 + 5 gives 105.
    auto d = LuaDelegateFactory<int32_t(int32_t)>::Create(*state, fn, self);
    EXPECT_EQ(d(5), 105);
    // Releasing the table leaves the function alive, so the delegate stays callable and passes nil
    // in the table's place.
    self->Dispose();
    EXPECT_EQ(d(5), -1);
    // A null table pointer still selects the self form, so the function receives (nil, 5). In the
    // plain form 5 would land in self, and indexing a number would raise an error instead of
    // returning -1.
    auto missing = LuaDelegateFactory<int32_t(int32_t)>::Create(*state, fn, std::shared_ptr<LuaTable>());
    EXPECT_EQ(missing(5), -1);
}

// The two releases fail differently: a disposed function gives a LuaException, while a released
// event object gives a NullReferenceException. In both cases the stack top stays where it was.
TEST_F(LuaDelegateCall, ReleasedFunctionOrEventFailsBeforeTouchingTheStack) {
    auto fn = Define("f", "", "return 1");
    auto d = LuaDelegateFactory<int32_t()>::Create(*state, fn);
    const int top = lua_gettop(L);
    fn->Dispose();
    EXPECT_THROW(d(), LuaException);
    EXPECT_EQ(lua_gettop(L), top);

    auto g = Define("g", "", "return 1");
    auto e = LuaDelegateFactory<int32_t()>::Create(*state, g);
    // The return value is the number of Lua-backed entries found in the delegate. The assertion
    // stops the test here if the event was not released, since the next check relies on it.
    ASSERT_EQ(ReleaseLuaEntries(e), 1);
    EXPECT_THROW(e(), System::NullReferenceException);
    EXPECT_EQ(lua_gettop(L), top);
}

namespace {
// A lua_CFunction is a plain function pointer and cannot capture, so the delegate under test
// reaches CallInner through this global. It must be set before the first call.
System::Delegate<int32_t(int32_t)>* s_Inner = nullptr;
// Reads its argument, calls the same delegate again on the same Lua state and returns one result.
// This is what makes a call start while an outer call of that delegate is still running.
int CallInner(lua_State* l) {
    lua_pushnumber(l, (*s_Inner)(static_cast<int32_t>(lua_tonumber(l, 1))));
    return 1;
}
} // namespace

TEST_F(LuaDelegateCall, NestedCallThroughTheSameFunctionReadsItsOwnResult) {
    auto fn = Define("rec", "n", "if n == 0 then return 0 end return native(n - 1) + 10");
    auto d = LuaDelegateFactory<int32_t(int32_t)>::Create(*state, fn);
    s_Inner = &d;
    lua_pushcfunction(L, &LuaGuard<&CallInner>);
    lua_setglobal(L, "native");
    const int top = lua_gettop(L);
    // The calls nest as rec(3), rec(2), rec(1), rec(0); the innermost gives 0 and each level on
    // the way out adds 10, so the result is 30. A level that read another level's stack slot would
    // spoil the sum.
    EXPECT_EQ(d(3), 30);
    EXPECT_EQ(lua_gettop(L), top);
    // The delegate is a local of this test, so the global must not keep its address after the test
    // ends.
    s_Inner = nullptr;
}

TEST_F(LuaDelegateCall, DelegatesForOneFunctionShareTheEventObjectPerTypeAndForm) {
    auto fn = Define("f", "", "return 1");
    state->DoString("t = {}");
    auto t = state->GetTable("t");
    using F = LuaDelegateFactory<int32_t()>;
    auto a = F::Create(*state, fn);
    auto b = F::Create(*state, fn);
    auto s = F::Create(*state, fn, t);
    // Two separate Create calls compare equal because they refer to one event object with the same
    // method.
    EXPECT_TRUE(a == b);
    // Adding a self table changes the form, and with it the equality, although the function is the
    // same.
    EXPECT_FALSE(a == s);
    // Another delegate type over the same function never shares its event.
    auto other = LuaDelegateFactory<double()>::Create(*state, fn);
    EXPECT_NE(other.Entries()[0].target, a.Entries()[0].target);
    // The method value records which form an entry was made for, so the plain and self forms can
    // be told apart without a call.
    EXPECT_EQ(a.Entries()[0].method, F::CallMethod());
    EXPECT_EQ(s.Entries()[0].method, F::CallWithSelfMethod());
}

// One holder releasing its callback must leave the others working.
TEST_F(LuaDelegateCall, ReleasingOneCallbackKeepsOtherHoldersCallbacks) {
    using F = LuaDelegateFactory<int32_t()>;
    // The number identifies the function and zero means no self arrived, so each call shows both
    // which callback ran and in which form.
    auto f1 = Define("f1", "self", "return self and 1 or 0");
    auto f2 = Define("f2", "self", "return self and 2 or 0");
    state->DoString("t = {}");
    auto t = state->GetTable("t");

    // Re-assigning the same function: the new value is converted, then the old released.
    auto oldValue = F::Create(*state, f1);
    // Made while the old value still holds the event, so both share it. Releasing the old value
    // then drops one hold and leaves the other.
    auto newValue = F::Create(*state, f1);
    ReleaseLuaEntries(oldValue);
    EXPECT_EQ(newValue(), 0);
    ReleaseLuaEntries(newValue);
    // A count of zero or less means the Lua reference has been given up. The shared_ptr f1 is
    // still alive here, so owning the C++ wrapper does not by itself keep the reference.
    EXPECT_LE(f1->GetReference(), 0) << "the last holder frees the function";

    // Two callbacks on one self table.
    auto f3 = Define("f3", "self", "return self and 3 or 0");
    auto f4 = Define("f4", "self", "return self and 4 or 0");
    // Both callbacks hold the table. Releasing m1 must drop just its own hold, or m2 would be
    // called with nil and return 0 instead of 4.
    auto m1 = F::Create(*state, f3, t);
    auto m2 = F::Create(*state, f4, t);
    ReleaseLuaEntries(m1);
    EXPECT_GT(t->GetReference(), 0);
    EXPECT_EQ(m2(), 4);

    // Plain and self forms of one function.
    auto plain = F::Create(*state, f2);
    // The two forms hold the function separately, so releasing the plain one must leave the
    // function usable by the self form.
    auto withSelf = F::Create(*state, f2, t);
    ReleaseLuaEntries(plain);
    EXPECT_EQ(withSelf(), 2);
    ReleaseLuaEntries(withSelf);
    ReleaseLuaEntries(m2);
    EXPECT_LE(f2->GetReference(), 0);
    // The table was held by m1, m2 and withSelf; with all three released, nothing holds it.
    EXPECT_LE(t->GetReference(), 0);
}

TEST_F(LuaDelegateCall, ReleasedEventIsReplacedOnTheNextRequest) {
    using F = LuaDelegateFactory<int32_t()>;
    auto fn = Define("f", "", "return 4");
    auto first = F::Create(*state, fn);
    // Another holder of the function keeps it alive across the event's release.
    fn->AddRef();
    // The event is released but the function is not, thanks to the extra reference. Without it the
    // function would go too, and the second request would have nothing left to call.
    ReleaseLuaEntries(first);
    auto second = F::Create(*state, fn);
    // The first delegate keeps its entry after the release, so the targets can still be compared.
    // A new target shows that the released event was not handed out again.
    EXPECT_NE(first.Entries()[0].target, second.Entries()[0].target);
    EXPECT_EQ(second(), 4);
    // Making a replacement does not revive delegates that still point at the released event.
    EXPECT_THROW(first(), System::NullReferenceException);
    ReleaseLuaEntries(second);
    // Balances the AddRef above.
    fn->Release();
}

namespace {

// Provides two distinct functions and two distinct tables, so events can differ in just one
// reference. Tests build Event objects directly instead of through the factory, which gives
// separate objects over the same references.
class LuaDelegateEquality : public LuaTests::LuaTest {
protected:
    using Event = LuaDelegateFactory<void()>::Event;
    void SetUp() override {
        state->DoString("function f() end function g() end t = {} u = {}");
        f = state->GetFunction("f");
        g = state->GetFunction("g");
        t = state->GetTable("t");
        u = state->GetTable("u");
    }
    std::shared_ptr<LuaFunction> f, g;
    std::shared_ptr<LuaTable> t, u;
};

} // namespace

TEST_F(LuaDelegateEquality, EventObjectsCompareByTheirReferences) {
    Event plain(f);
    Event plain2(f);
    Event other(g);
    Event selfT(f, t);
    Event selfT2(f, t);
    Event selfU(f, u);
    Event selfMissing(f, nullptr);
    EXPECT_EQ(plain.Self(), nullptr);
    // The plain form reports no self table and the method value 0.
    EXPECT_EQ(plain.Method(), 0u);
    struct Row {
        const LuaDelegate* a;
        const LuaDelegate* b;
        bool equal;
    };
    // Equality needs the same function and the same self table; a null table counts as having
    // none, so selfMissing equals plain. Two null pointers are equal, while a live event differs
    // from null on either side.
    const std::vector<Row> rows = {
        {&plain, &plain, true},       {&plain, &plain2, true},   {&plain, &other, false},
        {&plain, &selfT, false},      {&selfT, &selfT2, true},   {&selfT, &selfU, false},
        {&plain, &selfMissing, true}, {nullptr, nullptr, true},  {&plain, nullptr, false},
        {nullptr, &plain, false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(LuaDelegate::Equals(rows[i].a, rows[i].b), rows[i].equal) << "row " << i;
        // The member Equals needs an object to be called on, so rows with a null left side go
        // through the static form alone.
        if (rows[i].a) {
            EXPECT_EQ(rows[i].a->Equals(rows[i].b), rows[i].equal) << "row " << i;
        }
    }
}

TEST_F(LuaDelegateEquality, ReleasedReferencesChangeAbsenceAndEquality) {
    Event plain(f);
    Event selfU(f, u);
    // From here selfU has a live function and a released table, which makes it compare like the
    // plain event over the same function.
    u->Dispose();
    EXPECT_TRUE(LuaDelegate::Equals(&plain, &selfU)) << "a released self table equals none";

    Event gSelf(g, t);
    Event gSelf2(g, t);
    // Both events lose their function but keep their table. They are not absent, yet they no
    // longer equal each other although built from the same references; each equals just itself.
    g->Dispose();
    EXPECT_FALSE(gSelf.IsAbsent());
    EXPECT_TRUE(LuaDelegate::Equals(&gSelf, &gSelf));
    EXPECT_FALSE(LuaDelegate::Equals(&gSelf, &gSelf2));
    EXPECT_FALSE(LuaDelegate::Equals(&gSelf, nullptr));

    plain.Dispose();
    // A second Dispose must do nothing. A repeated release would drop a hold on the function that
    // belongs to another event.
    plain.Dispose();
    EXPECT_TRUE(plain.IsAbsent());
    // An absent event stands for null, so it equals a null pointer in both the static and the
    // member form.
    EXPECT_TRUE(LuaDelegate::Equals(&plain, nullptr));
    EXPECT_TRUE(plain.Equals(nullptr));
}

TEST_F(LuaDelegateEquality, ReleaseFreesOnlyReferencesThisWasTheLastHolderOf) {
    auto event = std::make_shared<Event>(f, t);
    t->AddRef(); // a view over the table
    // Drops the event's hold on both references: the function reaches zero, while the table is
    // kept by the AddRef above. The event forgets both either way, so its accessors return null
    // afterwards.
    event->Dispose();
    EXPECT_LE(f->GetReference(), 0);
    EXPECT_GT(t->GetReference(), 0);
    EXPECT_EQ(event->Function(), nullptr);
    EXPECT_EQ(event->Self(), nullptr);
    // Gives back the manual hold, which was the last one on the table.
    t->Release();
    EXPECT_LE(t->GetReference(), 0);
}

TEST_F(LuaDelegateCall, ReleasingACombinedDelegateReleasesOnlyItsLuaEntries) {
    using F = LuaDelegateFactory<void()>;
    auto f = Define("f", "", "hits = (hits or 0) + 1");
    auto g = Define("g", "", "hits = (hits or 0) + 10");
    int plainCalls = 0;
    // The entries end up in the order f, g, lambda. Their hit values 1 and 10 differ, so a sum of
    // 11 proves that each Lua function ran exactly once.
    System::Delegate<void()> combined = F::Create(*state, f);
    combined += F::Create(*state, g);
    combined += [&plainCalls] { ++plainCalls; };
    combined();
    // The qualified name is needed because the Run template in LuaDelegateCall hides the base
    // method. The base version runs a chunk and returns its error text, empty on success.
    EXPECT_EQ(LuaTests::LuaTest::Run("assert(hits == 11, hits)"), "");
    // The count covers the two Lua entries; the C++ lambda is not one of them.
    EXPECT_EQ(ReleaseLuaEntries(combined), 2);
    EXPECT_LE(f->GetReference(), 0);
    EXPECT_LE(g->GetReference(), 0);
    EXPECT_EQ(ReleaseLuaEntries(combined), 2) << "a second release finds them again and does nothing";
    // Calls the C++ entry on its own, since invoking the whole delegate would reach the released
    // Lua entries first. The counter goes from 1 to 2.
    combined.Entries()[2].call();
    EXPECT_EQ(plainCalls, 2);
}

TEST_F(LuaDelegateCall, ArgumentsArePushedByKind) {
    EXPECT_EQ(Seen<int32_t>(-5), "number:-5");
    // The largest uint32_t must arrive as a positive number and not as -1.
    EXPECT_EQ(Seen<uint32_t>(4294967295u), "number:4294967295");
    EXPECT_EQ(Seen<char16_t>(u'\uFFFF'), "number:65535");
    EXPECT_EQ(Seen<float>(0.5f), "number:0.5");
    EXPECT_EQ(Seen<bool>(false), "boolean:false");
    // The explicit length matters: built from the literal alone, the string would stop at the zero
    // byte.
    EXPECT_EQ(Seen<std::string>(std::string("a\0b", 3)), "string:3");
    EXPECT_EQ(Seen<std::optional<std::string>>(std::nullopt), "nil:nil");
    // Searching at position 0 tests for a prefix, so a result other than 0 means the value did not
    // arrive as a Lua number.
    EXPECT_NE(Seen<int64_t>(5).rfind("number:", 0), 0u) << "a long arrives as the bridge's 64-bit value";
}

namespace {

enum class Tone { Low = 0, High = 1 };

// Has no registration in the fixture below, so a push has to fall back to a registered class.
struct Probe : KilnEngine::MonoBehaviour {};

// What a Lua callback receives for the object kinds of the argument table:
// byte buffers, arrays, engine objects, enums, value classes, 64-bit values.
class LuaDelegateObjectArguments : public LuaDelegateCall {
protected:
    // Each base class is registered before the classes that name it as their base. The module name
    // becomes part of the class name, which is why the expected texts read
    // "KilnEngine.SceneObject" and "Tests.Tone".
    LuaDelegateObjectArguments() {
        state->BeginModule("KilnEngine");
        state->BeginClass("Object");
        state->EndClass();
        state->BeginClass("SceneObject", "KilnEngine.Object");
        state->EndClass();
        state->BeginClass("Component", "KilnEngine.Object");
        state->EndClass();
        state->BeginClass("MonoBehaviour", "KilnEngine.Component");
        state->EndClass();
        state->BeginClass<KilnEngine::Rect>("Rect");
        state->EndClass();
        state->EndModule();
        state->BeginModule("Tests");
        state->BeginEnum<Tone>("Tone");
        state->RegEnumValue("Low", 0);
        state->RegEnumValue("High", 1);
        state->EndEnum();
        state->EndModule();
        // type, the class (metatable) name and the text of what arrived;
        // `same` tells whether it is the userdata the previous call got.
        state->DoString(R"(
            function describe(x)
                local same = last ~= nil and rawequal(last, x)
                last = x
                local t = type(x)
                local text
                if t == 'string' then text = 'string:' .. #x
                elseif t ~= 'userdata' then text = t
                else
                    local mt = getmetatable(x)
                    text = 'userdata:' .. tostring(mt and rawget(mt, '.name')) .. ':' .. tostring(x)
                end
                return (same and 'same ' or '') .. text
            end)");
    }
    ~LuaDelegateObjectArguments() override {
        // The state's userdata hold engine handles: close it before the engine resets.
        state.reset();
        KilnEngine::Kiln::ResetForTests();
    }

    // The template argument becomes the delegate's parameter type, so the declared C++ type of the
    // argument decides how it is pushed.
    template <class A>
    std::string Described(const A& arg) {
        using F = LuaDelegateFactory<std::optional<std::string>(A)>;
        auto d = F::Create(*state, state->GetFunction("describe"));
        const int top = lua_gettop(L);
        std::optional<std::string> text = d(arg);
        EXPECT_EQ(lua_gettop(L), top);
        return text.value_or("null");
    }
    // The script's global outlives a call. Clearing it between rows stops a value from being
    // reported as "same" because of an earlier row.
    void Forget() { state->DoString("last = nil"); }
};

} // namespace

TEST_F(LuaDelegateObjectArguments, ObjectKindsArriveAsTheirUserdataOrNil) {
    auto hero = KilnEngine::SceneObject::Create("hero");
    auto gone = KilnEngine::SceneObject::Create("gone");
    // The handle itself stays non-null but its engine object is destroyed, which must reach Lua as
    // nil, just as a null handle does.
    KilnEngine::Object::DestroyImmediate(gone);
    auto probe = hero->AddComponent<Probe>();
    const auto names = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});

    struct Row {
        const char* what;
        std::function<std::string()> run;
        const char* expected;
    };
    // Each push sits in a lambda, so it happens inside the loop after the reset. A byte buffer has
    // an array and a length, and the smaller one wins: length 3 over four bytes gives "string:3",
    // length 9 over two bytes gives "string:2".
    const std::vector<Row> rows = {
        {"byte buffer with zero bytes", [&] { return Described(LuaByteBuffer({'a', 0, 'b', 0}, 3)); }, "string:3"},
        {"byte buffer longer than its array", [&] { return Described(LuaByteBuffer({'a', 'b'}, 9)); }, "string:2"},
        {"byte array", [&] { return Described(std::vector<uint8_t>{1, 2, 3}); }, "userdata:System.Array:byte[]"},
        {"string array", [&] { return Described(names); }, "userdata:System.Array:string[]"},
        {"null string array", [&] { return Described(std::shared_ptr<std::vector<std::string>>()); }, "nil"},
        {"engine objects array",
         [&] { return Described(std::vector<KilnEngine::Ref<KilnEngine::SceneObject>>{hero}); },
         "userdata:System.Array:KilnEngine.SceneObject[]"},
        {"scene object", [&] { return Described(hero); }, "userdata:KilnEngine.SceneObject:hero (KilnEngine.SceneObject)"},
        {"destroyed scene object", [&] { return Described(gone); }, "nil"},
        {"null scene object", [&] { return Described(KilnEngine::Ref<KilnEngine::SceneObject>()); }, "nil"},
        // The run-time class is not registered: the declared class stands in.
        {"unregistered component as its declared class",
         [&] { return Described(KilnEngine::Ref<KilnEngine::MonoBehaviour>(probe)); },
         "userdata:KilnEngine.MonoBehaviour:"},
        {"enum value", [&] { return Described(Tone::High); }, "userdata:Tests.Tone:High"},
        {"value class", [&] { return Described(KilnEngine::Rect(1, 2, 3, 4)); }, "userdata:KilnEngine.Rect:KilnEngine.Rect"},
        {"ulong", [&] { return Described(uint64_t{18446744073709551615ull}); }, "userdata:"},
        {"vector value form", [&] { return Described(KilnEngine::Vector3(1, 2, 3)); }, "table"},
    };
    for (const Row& row : rows) {
        Forget();
        // Compares prefixes, because some rows state only the start of the text, such as
        // "userdata:" for the 64-bit value.
        EXPECT_THAT(row.run(), ::testing::StartsWith(row.expected)) << row.what;
    }
    // Reads the value left by the last row, so the vector row has to stay at the end of the table.
    EXPECT_EQ(LuaTests::LuaTest::Run("local x = last; assert(getmetatable(x) == Vector3 and x.z == 3)"), "");
    KilnEngine::Object::DestroyImmediate(hero);
}

TEST_F(LuaDelegateObjectArguments, TheSameObjectArrivesAsTheSameUserdataWhileLuaHoldsIt) {
    auto hero = KilnEngine::SceneObject::Create("hero");
    const auto names = std::make_shared<std::vector<std::string>>();
    struct Row {
        const char* what;
        std::function<std::string()> run;
        bool same;
    };
    const std::vector<Row> rows = {
        {"scene object", [&] { return Described(hero); }, true},
        {"enum value", [&] { return Described(Tone::Low); }, true},
        {"shared array", [&] { return Described(names); }, true},
        // Values have no identity: each push is a new userdata.
        {"array by value", [&] { return Described(std::vector<int>{1}); }, false},
        {"value class", [&] { return Described(KilnEngine::Rect()); }, false},
    };
    for (const Row& row : rows) {
        Forget();
        // The first run stores the userdata in the script's global, which also keeps it from being
        // collected before the second run compares against it.
        row.run();
        EXPECT_EQ(row.run().rfind("same ", 0) == 0, row.same) << row.what;
    }
    KilnEngine::Object::DestroyImmediate(hero);
}

TEST_F(LuaDelegateObjectArguments, ValueClassResultsAreCopiedOutAndNilFailsAfterTheCallEnded) {
    using Getter = LuaDelegateFactory<KilnEngine::Rect()>;
    state->DoString("function rect() return held end");
    auto d = Getter::Create(*state, state->GetFunction("rect"));
    LuaPush(L, KilnEngine::Rect(1, 2, 3, 4));
    // Pops the pushed rectangle into a global, so the stack is level again before the top is
    // recorded.
    lua_setglobal(L, "held");
    const int top = lua_gettop(L);
    // The fields come from Rect(1, 2, 3, 4), so width is 3 and height is 4.
    const KilnEngine::Rect r = d();
    EXPECT_EQ(r.width, 3.0f);
    EXPECT_EQ(r.height, 4.0f);
    state->DoString("held = nil");
    // A value class cannot represent nil, so the call throws a NullReferenceException, whereas the
    // number 5 below gives a LuaException. The stack top is checked after each, as the conversion
    // fails once the Lua function has already returned.
    EXPECT_THROW(d(), System::NullReferenceException);
    EXPECT_EQ(lua_gettop(L), top);
    state->DoString("held = 5");
    EXPECT_THROW(d(), LuaException);
    EXPECT_EQ(lua_gettop(L), top);
}
