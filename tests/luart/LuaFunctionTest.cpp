/*
 * Exercises calls from C++ into Lua through LuaFunction handles: argument and result passing,
 * errors, nesting, release and the exception hook. The fixture defines small Lua functions and
 * leaves one string on the Lua stack, so a test can tell whether a call put the stack back
 * exactly. A call is either a single Invoke or the sequence BeginPCall, Push, PCall, CheckValue,
 * EndPCall. Since a handle carries the state of its current call, some tests open a second call on
 * it before the first has ended.
 */
#include "LuaTestSupport.h"

#include "luart/LuaTrampoline.h"

#include <gmock/gmock.h>

#include <functional>
#include <vector>

using namespace LuaTests;
using namespace LuaInterface;
using ::testing::HasSubstr;

namespace {

class LuaCallLayer : public LuaTest {
protected:
    LuaCallLayer() {
        state->DoString(R"(
            function echo(...) return ... end
            function fail(msg) error(msg) end
            function failWith(value) error(value, 0) end
            function none() end
        )");
        // Something below the calls that they must leave alone.
        lua_pushstring(L, "sentinel");
    }

public:
    std::shared_ptr<LuaFunction> F(const char* name) { return state->GetFunction(name); }
};

TEST_F(LuaCallLayer, StackTopIsRestoredAfterEveryOutcome) {
    // The flag throws tells whether run must let an exception out. In the first case echo returns
    // 2.9 and 5: reading an int truncates 2.9 to 2, and the 5 is discarded.
    struct Case {
        const char* name;
        std::function<void(LuaCallLayer&)> run;
        bool throws;
    } cases[] = {
        {"typed first result", [](LuaCallLayer& t) { EXPECT_EQ(t.F("echo")->Invoke<int>(2.9, 5), 2); }, false},
        {"extra results dropped",
         [](LuaCallLayer& t) {
             auto f = t.F("echo");
             f->BeginPCall();
             f->Push(1);
             f->Push(std::string("two"));
             f->Push(true);
             f->PCall();
             EXPECT_EQ(f->ResultCount(), 3);
             EXPECT_EQ(f->CheckValue<int>(), 1);
             EXPECT_EQ(f->CheckValue<std::string>(), "two");
             // The third result, true, is still unread here. EndPCall has to remove it, or the
             // height check after the case fails.
             f->EndPCall();
         },
         false},
        {"lua error", [](LuaCallLayer& t) { t.F("fail")->Invoke(std::string("bad")); }, true},
        {"wrong result kind", [](LuaCallLayer& t) { t.F("echo")->Invoke<bool>(0); }, true},
        {"no result for a bool read", [](LuaCallLayer& t) { t.F("none")->Invoke<bool>(); }, true},
        {"value-form argument", [](LuaCallLayer& t) { t.F("echo")->Invoke(KilnEngine::Vector3(1, 2, 3), 1); }, false},
    };
    for (const Case& c : cases) {
        const int top = lua_gettop(L);
        if (c.throws) EXPECT_ANY_THROW(c.run(*this)) << c.name;
        else EXPECT_NO_THROW(c.run(*this)) << c.name;
        EXPECT_EQ(lua_gettop(L), top) << c.name;
        // An equal height alone would miss a slot that was popped and refilled, so the value
        // itself is compared too.
        EXPECT_STREQ(lua_tostring(L, -1), "sentinel") << c.name;
    }
}

TEST_F(LuaCallLayer, LuaErrorsCarryTheirTextAndATraceback) {
    try {
        F("fail")->Invoke(std::string("kaput"));
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        // error(msg) puts the chunk position in front of a string, hence a substring match instead
        // of equality.
        EXPECT_THAT(e.Message(), HasSubstr("kaput"));
        EXPECT_THAT(e.Message(), ::testing::Not(HasSubstr("stack traceback")));
        EXPECT_THAT(e.Traceback(), HasSubstr("stack traceback"));
    }
    try {
        state->DoString("function failWithTable() error({}, 0) end");
        F("failWithTable")->Invoke();
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        // A table carries no text of its own, so the message names its type. Level 0 is passed to
        // error, and the text is compared whole.
        EXPECT_EQ(e.Message(), "(error object is a table value)");
    }
    try {
        // The call itself succeeds here. The exception comes from reading the returned "abc" as a
        // double.
        F("echo")->Invoke<double>(std::string("abc"));
        FAIL() << "no exception";
    } catch (const LuaTypeError& e) {
        EXPECT_EQ(e.Message(), "number expected, got string");
    }
}

TEST_F(LuaCallLayer, NestedCallsThroughOneHandleReadTheirOwnResults) {
    auto echo = F("echo");
    echo->BeginPCall();
    echo->Push(1);
    echo->PCall();
    // A second call opens while the first still holds its results.
    EXPECT_EQ(echo->Invoke<int>(2), 2);
    // The inner Invoke must put back the outer call's read position, so that this finds 1 and not
    // something left by the inner call.
    EXPECT_EQ(echo->CheckValue<int>(), 1);
    echo->EndPCall();
    EXPECT_STREQ(lua_tostring(L, -1), "sentinel");
}

// Kept at namespace scope because a plain Lua C function cannot capture a handle.
std::shared_ptr<LuaFunction> s_Reentered;
int Reenter(lua_State* L) {
    const int depth = LuaCheck<int>(L, 1);
    LuaPush(L, s_Reentered->Invoke<int>(depth));
    return 1;
}

TEST_F(LuaCallLayer, ALuaFunctionMayReenterItsOwnHandle) {
    lua_register(L, "reenter", LuaGuard<Reenter>);
    state->DoString("function countdown(n) if n == 0 then return 0 end return reenter(n - 1) + 1 end");
    s_Reentered = F("countdown");
    // countdown(4) goes through Reenter with 3, 2, 1 and 0, so five Invokes are open on the handle
    // at the deepest point. Each return adds 1 to the final 0, giving 4.
    EXPECT_EQ(s_Reentered->Invoke<int>(4), 4);
    // An error deep inside unwinds every level and leaves the stack as it was.
    state->DoString("function countdown(n) if n == 0 then error('bottom') end return reenter(n - 1) + 1 end");
    // The global now names a new function object. The old handle still refers to the first one, so
    // it has to be fetched again.
    s_Reentered = F("countdown");
    EXPECT_THROW(s_Reentered->Invoke<int>(3), LuaException);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "sentinel");
    EXPECT_EQ(s_Reentered->ResultCount(), 0);
    // This variable outlives the fixture, so the handle is dropped while the Lua state still
    // exists.
    s_Reentered.reset();
}

TEST_F(LuaCallLayer, ReleasedHandlesRefuseToCallAndPushNothing) {
    auto echo = F("echo");
    echo->Dispose();
    // Measured after Dispose, so the comparison covers only the refused BeginPCall.
    const int top = lua_gettop(L);
    EXPECT_THROW(echo->BeginPCall(), System::ObjectDisposedException);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(echo->GetReference(), -1);
    // The state gives a fresh handle for the same function.
    auto again = F("echo");
    EXPECT_GT(again->GetReference(), 0);
    EXPECT_EQ(again->Invoke<int>(4), 4);
}

TEST_F(LuaCallLayer, ExceptionHookFiresOnceAndNotForItsOwnErrors) {
    std::vector<std::string> seen;
    std::shared_ptr<LuaFunction> fail = F("fail");
    LuaException::SetHook([&](const LuaException& e) {
        seen.push_back(e.Message());
        // The handler failing in turn must not notify again.
        EXPECT_THROW(fail->Invoke(std::string("inner")), LuaException);
    });
    EXPECT_THROW(fail->Invoke(std::string("outer")), LuaException);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_THAT(seen[0], HasSubstr("outer"));
    {
        // The host's later handling of the error is guarded too.
        LuaException::HandlerScope handling;
        // The call still throws as usual. HandlerScope only keeps the hook from being told, so the
        // count stays at 1.
        EXPECT_THROW(fail->Invoke(std::string("from handler")), LuaException);
    }
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_THROW(fail->Invoke(std::string("next frame")), LuaException);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LuaCallLayer, OneHandlePerReferenceNumber) {
    auto a = F("echo");
    // Reaches the same function by a second route, as a stack value. ToLuaFunction must find the
    // existing handle instead of making another, and it leaves the value for the caller to pop.
    lua_getglobal(L, "echo");
    auto b = state->ToLuaFunction(-1);
    lua_pop(L, 1);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(RefEquals(a.get(), b.get()));
    EXPECT_FALSE(RefEquals(a.get(), F("fail").get()));
    a->Dispose();
    EXPECT_TRUE(RefEquals(a.get(), nullptr)); // a released handle equals a missing one
}

} // namespace
