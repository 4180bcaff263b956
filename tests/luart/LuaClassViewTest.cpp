/*
 * Binds a small C++ class, a static library and an engine class into Lua, then checks from scripts
 * what calls, properties and failures look like. A call enters through a LuaMember, LuaVarGuard or
 * LuaBound wrapper; overloaded members go on to LuaDispatch, which picks a body from a table of
 * forms, and the body reads its arguments from the Lua stack and returns how many results it
 * pushed. Bodies report failure by throwing C++ exceptions, which scripts see as ordinary Lua
 * errors. The fixture registers everything anew for each test and clears the last recorded member
 * exception, which is shared between tests.
 */
#include "LuaTestSupport.h"

#include "luart/LuaBind.h"
#include "luart/LuaClassView.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOutParam.h"
#include "luart/LuaOverload.h"
#include "luart/LuaParams.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace LuaTests;
using namespace LuaInterface;
using ::testing::HasSubstr;

namespace {

// The fixture class the bindings below expose as Tests.Courier.
struct Courier {
    std::string label = "courier";
    // RegToString makes this the result of tostring in Lua: a courier labelled 'post' prints as
    // 'Courier(post)'.
    std::string ToString() const { return "Courier(" + label + ")"; }
};

// Counts live instances, to show a failing member leaves none behind.
struct Tracked {
    static inline int s_Live = 0;
    Tracked() { ++s_Live; }
    ~Tracked() { --s_Live; }
};

// --- Send: Send(text) | Send(text, number) | Send(text, text) ---
int SendText(lua_State* L) {
    LuaPush(L, "text:" + LuaCheck<std::string>(L, 1));
    return 1;
}
int SendNumber(lua_State* L) {
    LuaPush(L, "number:" + LuaCheck<std::string>(L, 1) + "/" + std::to_string(LuaCheck<int>(L, 2)));
    return 1;
}
int SendPair(lua_State* L) {
    LuaPush(L, "pair:" + LuaCheck<std::string>(L, 1) + "/" + LuaCheck<std::string>(L, 2));
    return 1;
}
int Send(lua_State* L) {
    // Each form gives the least and greatest argument count, an optional type check and the body.
    // The one-argument form needs no check because its count already singles it out. The
    // two-argument forms share a count, so their checks decide in table order: ('a', 5) stops at
    // the number form, while ('a', 'b') fails there and falls to the text form.
    static constexpr LuaForm kForms[] = {{1, 1, nullptr, SendText},
                                         {2, 2, LuaArgsFrom<1, std::string, double>, SendNumber},
                                         {2, 2, LuaArgsFrom<1, std::string, std::string>, SendPair}};
    return LuaDispatch(L, kForms, "Tests.Courier.Send");
}

// --- TryParse(text, out value): ok, value ---
int TryParseBody(lua_State* L) {
    // The out parameter takes up an argument position, so a script passes a placeholder such as
    // nil. TryParse('1') has one argument and fails here with the count text.
    LuaCheckArgCount(L, 2);
    const std::string text = LuaCheck<std::string>(L, 1);
    LuaOut<int> value;
    bool ok = false;
    try {
        size_t used = 0;
        // std::stoi stops at the first character it can't use and throws when there is no number
        // or it is out of range. For '4x' it returns 4 with used at 1, while the text has 2
        // characters, so ok is false and the value goes back to 0.
        value.Value = std::stoi(text, &used);
        ok = used == text.size();
        if (!ok) value.Value = 0;
    } catch (const std::exception&) {
        ok = false;
    }
    return LuaReturn(L, ok, value);
}

// --- Join(separator, params string[]) ---
int JoinBody(lua_State* L) {
    const std::string separator = LuaCheck<std::string>(L, 1);
    std::string joined;
    // The parameter array starts at position 2. Join(',') has nothing there, so the loop is
    // skipped and the result is the empty string.
    for (const std::string& part : LuaCheckParams<std::string>(L, 2)) {
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    LuaPush(L, joined);
    return 1;
}
int Join(lua_State* L) {
    // With kLuaAnyCount as the upper bound, even Join() reaches the body. The error then comes
    // from LuaCheck at position 1, as 'string expected, got no value', and not from the
    // dispatcher.
    static constexpr LuaForm kForms[] = {{1, kLuaAnyCount, nullptr, JoinBody}};
    return LuaDispatch(L, kForms, "Tests.Courier.Join");
}

// --- Pad(text, width = 6) ---
constexpr int kDefaultPadWidth = 6;
int PadBody(lua_State* L) {
    std::string text = LuaCheck<std::string>(L, 1);
    const int width = LuaOptional<int>(L, 2, kDefaultPadWidth);
    // Comparing as int keeps a negative width from turning into a huge size_t. The subtraction
    // runs only when width exceeds the text size, so it can't wrap. With 'ab' and the default 6 it
    // adds 4 dots; with a width of 3 it adds one.
    if (static_cast<int>(text.size()) < width) text.append(static_cast<size_t>(width) - text.size(), '.');
    LuaPush(L, text);
    return 1;
}
int Pad(lua_State* L) {
    static constexpr LuaForm kForms[] = {{1, 2, nullptr, PadBody}};
    return LuaDispatch(L, kForms, "Tests.Courier.Pad");
}

// --- instance members ---
int Explode(lua_State* L) {
    // Constructed before anything can throw, so s_Live returns to 0 only if the C++ stack is
    // unwound. Leaving the function by a plain longjmp would skip the destructor.
    Tracked local;
    LuaCheckObject<Courier>(L, 1);
    throw System::InvalidOperationException("Courier.Explode: the parcel is gone");
}
int GetLabel(lua_State* L) {
    Courier* courier = LuaCheckObject<Courier>(L, 1);
    // A nil at position 1 gives a null pointer here. The script doesn't see this message: the
    // guard around the getter reports 'attempt to index label on a nil value' instead.
    if (!courier) throw System::NullReferenceException("no object");
    LuaPush(L, courier->label);
    return 1;
}
int SetLabel(lua_State* L) {
    Courier* courier = LuaCheckObject<Courier>(L, 1);
    if (!courier) throw System::NullReferenceException("no object");
    courier->label = LuaCheck<std::string>(L, 2);
    if (courier->label.empty()) throw System::ArgumentException("label must not be empty");
    return 0;
}

// --- New() | New(label) ---
int NewEmpty(lua_State* L) {
    // Lua receives a shared_ptr, so the courier outlives this call for as long as the userdata
    // holds its share.
    LuaPush(L, std::make_shared<Courier>());
    return 1;
}
int NewLabelled(lua_State* L) {
    auto courier = std::make_shared<Courier>();
    courier->label = LuaCheck<std::string>(L, 1);
    LuaPush(L, courier);
    return 1;
}
int New(lua_State* L) {
    static constexpr LuaForm kForms[] = {{0, 0, nullptr, NewEmpty}, {1, 1, nullptr, NewLabelled}};
    // The class name is passed without a method, unlike in the LuaDispatch calls; the mismatch
    // text then reads 'invalid arguments to ctor method: Tests.Courier.New'.
    return LuaDispatchNew(L, kForms, "Tests.Courier");
}

// An extension method of the scene object class, from outside it.
std::string Shout(KilnEngine::Ref<KilnEngine::SceneObject> object, int times) {
    std::string text;
    // An empty or destroyed object still counts through the loop and adds 'nobody' each time. A
    // count of zero or less returns an empty string.
    for (int i = 0; i < times; ++i) text += object ? object->name() : std::string("nobody");
    return text;
}

int GetObjectName(lua_State* L) {
    auto object = LuaCheck<KilnEngine::Ref<KilnEngine::SceneObject>>(L, 1);
    if (!object) throw System::NullReferenceException("the scene object is gone");
    LuaPush(L, object->name());
    return 1;
}

int Twice(int value) { return value * 2; }

class LuaClassView : public LuaTest {
protected:
    LuaClassView() {
        // The recorded exception outlives a single test, so it is cleared here and again in the
        // destructor. Otherwise a test could find the failure of an earlier one.
        ResetLastMemberException();
        Tracked::s_Live = 0;
        state->BeginModule("Tests");
        // Registration goes to whatever module or class is currently open, so each Begin call
        // needs its matching End before the next sibling starts. A missing EndClass would put
        // later names in the wrong table.
        state->BeginClass<Courier>("Courier");
        RegFunctions(*state, {{"Send", LuaMember<Send>},
                              {"TryParse", LuaMember<TryParseBody>},
                              {"Join", LuaMember<Join>},
                              {"Pad", LuaMember<Pad>},
                              {"Explode", LuaMember<Explode>},
                              {"New", LuaMember<New>}});
        // The property name is a template argument so that the guard can put it into its error
        // text.
        state->RegVar("label", LuaVarGuard<"label", GetLabel>, LuaVarGuard<"label", SetLabel>);
        RegToString<Courier>(*state);
        state->EndClass();
        state->BeginStaticLibs("Post");
        state->RegFunction("Twice", LuaBound<&Twice>);
        state->EndStaticLibs();
        state->EndModule();
        state->BeginModule("KilnEngine");
        state->BeginClass("Object");
        state->EndClass();
        state->BeginClass("SceneObject", "KilnEngine.Object");
        state->RegFunction("Shout", LuaBound<&Shout>);
        state->RegVar("name", LuaVarGuard<"name", GetObjectName>, nullptr);
        state->EndClass();
        state->EndModule();
    }
    ~LuaClassView() override { ResetLastMemberException(); }

    // The error text of `expression` run under pcall, with the stack top checked.
    std::string ErrorOf(const std::string& expression) {
        const int top = lua_gettop(L);
        // The expression runs inside a function under the script's own pcall, so the error passes
        // through Lua as it would in a real script. If the expression succeeds, the assert fails
        // the whole chunk and the '<chunk failed: ...>' text comes back, which matches none of the
        // expected texts.
        const std::string chunk = "local ok, err = pcall(function() return " + expression +
                                  " end)\nassert(not ok, 'call succeeded')\nreturn tostring(err)";
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string failure = lua_tostring(L, -1);
            lua_settop(L, top);
            return "<chunk failed: " + failure + ">";
        }
        // The text is copied into a std::string before lua_settop, because Lua may free its string
        // once it is off the stack.
        std::string text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }
};

TEST_F(LuaClassView, OverloadsAreChosenByCountThenInCheckOrder) {
    EXPECT_EQ(Run("local C = Tests.Courier\n"
                  "assert(C.Send('a') == 'text:a')\n"
                  "assert(C.Send('a', 5) == 'number:a/5')\n"
                  "assert(C.Send('a', 'b') == 'pair:a/b')\n"
                  // A numeric string fails the number test, so the text form is taken.
                  "assert(C.Send('a', '5') == 'pair:a/5')\n"
                  "assert(C.Join(',') == '')\n"
                  "assert(C.Join(',', 'x', 'y', 'z') == 'x,y,z')\n"
                  "assert(C.Pad('ab') == 'ab....')\n"
                  "assert(C.Pad('ab', 3) == 'ab.')\n"),
              "");
}

TEST_F(LuaClassView, OutParametersComeBackAfterTheResult) {
    EXPECT_EQ(Run("local ok, value = Tests.Courier.TryParse('42', nil)\n"
                  "assert(ok == true and value == 42)\n"
                  "ok, value = Tests.Courier.TryParse('4x', nil)\n"
                  "assert(ok == false and value == 0)\n"
                  "assert(select('#', Tests.Courier.TryParse('1', nil)) == 2)"),
              "");
}

struct ErrorCase {
    const char* expression;
    const char* text;
};

TEST_F(LuaClassView, FailedCallsRaiseTheFixedTexts) {
    const ErrorCase cases[] = {
        {"Tests.Courier.TryParse('1')", "no overload for method takes '1' arguments"},
        {"Tests.Courier.TryParse('1', nil, nil)", "no overload for method takes '3' arguments"},
        {"Tests.Courier.Send()", "invalid arguments to method: Tests.Courier.Send"},
        {"Tests.Courier.Send('a', {})", "invalid arguments to method: Tests.Courier.Send"},
        {"Tests.Courier.Send('a', 1, 2)", "invalid arguments to method: Tests.Courier.Send"},
        // An optional parameter makes two forms: no fit is the mismatch text.
        {"Tests.Courier.Pad('a', 1, 2)", "invalid arguments to method: Tests.Courier.Pad"},
        {"Tests.Courier.Pad()", "invalid arguments to method: Tests.Courier.Pad"},
        {"Tests.Courier.New(1, 2)", "invalid arguments to ctor method: Tests.Courier.New"},
        // A parameter array has no count check: the strict reader reports.
        {"Tests.Courier.Join()", "string expected, got no value"},
        {"Tests.Courier.Join(',', 'a', {})", "string expected, got table"},
        {"Tests.Courier.New():Explode()", "Courier.Explode: the parcel is gone"},
        {"Tests.Courier.label", "attempt to index label on a nil value"},
        {"getmetatable(Tests.Courier.New())['.get'].label(nil)", "attempt to index label on a nil value"},
        {"(function() local c = Tests.Courier.New(); c.label = '' end)()", "label must not be empty"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_THAT(ErrorOf(c.expression), HasSubstr(c.text));
    }
}

TEST_F(LuaClassView, MismatchTextsCarryTheCallSiteTraceback) {
    // The dispatcher's mismatch text includes a traceback, while the plain count error from
    // LuaCheckArgCount does not.
    EXPECT_THAT(ErrorOf("Tests.Courier.Send('a', {})"), HasSubstr("stack traceback:"));
    EXPECT_THAT(ErrorOf("Tests.Courier.TryParse('1')"), ::testing::Not(HasSubstr("stack traceback:")));
}

TEST_F(LuaClassView, AThrownMemberIsCaughtByPcallAndLeavesNothingBehind) {
    int notified = 0;
    LuaException::SetHook([&](const LuaException&) { ++notified; });
    const int top = lua_gettop(L);
    // Three rounds show that a caught failure leaves the object and the state usable: the label
    // still reads 'box' afterwards.
    EXPECT_EQ(Run("local c = Tests.Courier.New('box')\n"
                  "for i = 1, 3 do\n"
                  "  local ok, err = pcall(c.Explode, c)\n"
                  "  assert(not ok and err:find('the parcel is gone', 1, true), tostring(err))\n"
                  "end\n"
                  "assert(c.label == 'box')"),
              "");
    EXPECT_EQ(Tracked::s_Live, 0);
    EXPECT_EQ(lua_gettop(L), top);
    // Each caught failure notified the hook once.
    EXPECT_EQ(notified, 3);
    ASSERT_NE(LastMemberException(), nullptr);
    EXPECT_EQ(LastMemberException()->Message(), "Courier.Explode: the parcel is gone");
}

TEST_F(LuaClassView, CountAndMismatchErrorsNotifyTheHookOnce) {
    int notified = 0;
    LuaException::SetHook([&](const LuaException&) { ++notified; });
    // The returned text is ignored; what matters is the hook. The counter isn't reset, so going
    // from 1 to 3 means one notification each for a count error, a dispatch mismatch and a failed
    // property read.
    ErrorOf("Tests.Courier.TryParse('1')");
    EXPECT_EQ(notified, 1);
    ErrorOf("Tests.Courier.Send()");
    EXPECT_EQ(notified, 2);
    ErrorOf("Tests.Courier.label");
    EXPECT_EQ(notified, 3);
}

TEST_F(LuaClassView, ConstructorsVariablesAndTextForm) {
    EXPECT_EQ(Run("local a = Tests.Courier.New()\n"
                  "local b = Tests.Courier.New('mail')\n"
                  "assert(a.label == 'courier' and b.label == 'mail')\n"
                  "b.label = 'post'\n"
                  "assert(tostring(b) == 'Courier(post)', tostring(b))\n"
                  "assert(getmetatable(b).__tostring(nil) == nil)"),
              "");
}

TEST_F(LuaClassView, ExtensionMethodsAndEngineEquality) {
    auto first = KilnEngine::SceneObject::Create("ann");
    auto second = KilnEngine::SceneObject::Create("bob");
    LuaPush(L, first);
    lua_setglobal(L, "first");
    LuaPush(L, second);
    lua_setglobal(L, "second");
    EXPECT_EQ(Run("assert(first:Shout(2) == 'annann')\n"
                  "assert(first ~= second and first == first)\n"
                  "assert(first.name == 'ann')"),
              "");
    // The colon call passes first as argument 1, so the count includes the object: one argument
    // was given where Shout needs two.
    EXPECT_THAT(ErrorOf("first:Shout()"), HasSubstr("no overload for method takes '1' arguments"));
    // The globals first and second keep their userdata after the engine objects are destroyed, so
    // the following checks run on dead objects and not on nil variables.
    KilnEngine::Object::DestroyImmediate(first);
    KilnEngine::Object::DestroyImmediate(second);
    // Destroyed engine objects equal each other, and read as missing.
    EXPECT_EQ(Run("assert(first == second)\n"
                  "assert(first:Shout(1) == 'nobody')"),
              "");
    // Whatever failed, a dead object at position 1 reads as indexing nil.
    EXPECT_THAT(ErrorOf("first.name"), HasSubstr("attempt to index name on a nil value"));
}

TEST_F(LuaClassView, StaticLibrariesHaveFunctionsButNoConstructor) {
    EXPECT_EQ(Run("assert(Tests.Post.Twice(21) == 42)\n"
                  "assert(Tests.Post.New == nil)"),
              "");
    // Twice has a single signature with a fixed count, so a wrong count gives the count text and
    // not the mismatch text that overloaded members raise.
    EXPECT_THAT(ErrorOf("Tests.Post.Twice(1, 2)"), HasSubstr("no overload for method takes '2' arguments"));
}

} // namespace
