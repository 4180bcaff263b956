/*
 * Checks that LuaGuard turns a C++ exception thrown in a Lua C function into a Lua error, and that
 * the function's locals are destroyed on the way. Each sample function holds a Tracked, whose
 * destructor raises a shared counter. The tests register the guarded functions as globals, call
 * them through pcall, and compare both the message and the counter.
 */
#include "LuaTestSupport.h"

#include "luart/LuaTrampoline.h"

#include "kiln/base/Exceptions.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace LuaTests;
using ::testing::HasSubstr;

namespace {

// Shared by the whole file, so the fixture's constructor sets it back to zero before a test
// counts.
int s_Destroyed = 0;

struct Tracked {
    ~Tracked() { ++s_Destroyed; }
    std::vector<std::string> payload{std::string(256, 'x')}; // heap memory: a skipped destructor leaks
};

int ThrowsSystemException(lua_State*) {
    Tracked local;
    throw System::ArgumentException("bad argument from C++");
}

int ThrowsStdException(lua_State*) {
    Tracked local;
    throw std::runtime_error("std failure");
}

int ThrowsTypeErrorFromCheck(lua_State* L) {
    Tracked local;
    (void)LuaInterface::LuaCheck<double>(L, 1);
    return 0;
}

int Succeeds(lua_State* L) {
    Tracked local;
    lua_pushnumber(L, LuaInterface::LuaCheck<double>(L, 1) * 2);
    return 1;
}

class LuaGuardTest : public LuaTest {
protected:
    LuaGuardTest() { s_Destroyed = 0; }
    void Register(const char* name, lua_CFunction function) {
        lua_pushcfunction(L, function);
        lua_setglobal(L, name);
    }
};

TEST_F(LuaGuardTest, CppExceptionsBecomeLuaErrorsAfterLocalsAreGone) {
    Register("sysfail", LuaInterface::LuaGuard<ThrowsSystemException>);
    Register("stdfail", LuaInterface::LuaGuard<ThrowsStdException>);
    Register("checkfail", LuaInterface::LuaGuard<ThrowsTypeErrorFromCheck>);
    Register("ok", LuaInterface::LuaGuard<Succeeds>);

    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"sysfail()", "bad argument from C++"},
        {"stdfail()", "std failure"},
        {"checkfail({})", "number expected, got table"},
        {"checkfail()", "number expected, got no value"},
    };
    for (const Case& c : cases) {
        // The inner pcall catches the error, so Run itself succeeds; the global lastError carries
        // the message out to C++.
        const std::string chunk = std::string("local ok, err = pcall(function() return ") + c.call +
                                  " end); assert(not ok); lastError = err";
        EXPECT_EQ(Run(chunk), "") << c.call;
        lua_getglobal(L, "lastError");
        EXPECT_THAT(lua_tostring(L, -1), HasSubstr(c.message)) << c.call;
        lua_pop(L, 1);
    }
    // One destroyed local for each of the four failing calls; the successful call below brings it
    // to five.
    EXPECT_EQ(s_Destroyed, 4);
    EXPECT_EQ(Run("assert(ok(21) == 42)"), "");
    EXPECT_EQ(s_Destroyed, 5);
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
