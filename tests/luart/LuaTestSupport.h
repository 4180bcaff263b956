#pragma once
// A started LuaState over the repository's run time sources, with the
// loader and the exception hook reset around each test.

#include "luart/LuaException.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaFunction.h"
#include "luart/LuaState.h"
#include "luart/LuaTable.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace LuaTests {

// The checkout's content/streaming.
inline std::string StreamingRoot() { return (TestSupport::SourceTree() / "content/streaming").string(); }

class LuaTest : public ::testing::Test {
protected:
    LuaTest() {
        LuaInterface::LuaFileUtils::ResetInstance();
        LuaInterface::LuaException::ResetHook();
        LuaInterface::LuaFileUtils::Instance().AddSearchPath(StreamingRoot());
        state = std::make_unique<LuaInterface::LuaState>();
        state->OpenLibs();
        state->OpenCJson();
        state->Start();
        L = state->L();
    }
    ~LuaTest() override {
        state.reset();
        LuaInterface::LuaFileUtils::ResetInstance();
        LuaInterface::LuaException::ResetHook();
    }

    // Runs a chunk that returns one value and leaves it on the stack.
    void Eval(const std::string& expression) {
        const std::string chunk = "return " + expression;
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    }
    // Runs Lua code; returns the error text or "" on success.
    std::string Run(const std::string& chunk) {
        try {
            state->DoString(chunk);
            return "";
        } catch (const LuaInterface::LuaException& e) {
            return e.Message();
        }
    }

    std::unique_ptr<LuaInterface::LuaState> state;
    lua_State* L = nullptr;
};

} // namespace LuaTests
