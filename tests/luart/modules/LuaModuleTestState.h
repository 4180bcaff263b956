#pragma once
// A bare LuaJIT state with the standard libraries and our C modules, for the
// module tests (no run-time layer needed).

#include "luart/modules/LuaModules.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace LuaInterface::Modules::Testing {

class LuaModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_L = luaL_newstate();
        ASSERT_NE(m_L, nullptr);
        luaL_openlibs(m_L);
        for (lua_CFunction opener : {luaopen_struct, luaopen_pack, luaopen_pb}) {
            lua_pushcfunction(m_L, opener);
            ASSERT_EQ(lua_pcall(m_L, 0, 0, 0), 0);
        }
    }

    void TearDown() override { lua_close(m_L); }

    // Runs a chunk; returns "" on success or the error text.
    std::string Run(const std::string& code) {
        const int top = lua_gettop(m_L);
        std::string error;
        if (luaL_loadbuffer(m_L, code.data(), code.size(), "=test") != 0 || lua_pcall(m_L, 0, 0, 0) != 0) {
            const char* text = lua_tostring(m_L, -1);
            error = text != nullptr ? text : "(non-string error)";
        }
        lua_settop(m_L, top);
        return error;
    }

    // Runs a chunk that returns one string (or raises); the error text is returned prefixed by "error: ".
    std::string Eval(const std::string& code) {
        const int top = lua_gettop(m_L);
        std::string result;
        if (luaL_loadbuffer(m_L, code.data(), code.size(), "=test") != 0 || lua_pcall(m_L, 0, 1, 0) != 0) {
            const char* text = lua_tostring(m_L, -1);
            result = std::string("error: ") + (text != nullptr ? text : "(non-string error)");
        } else {
            std::size_t length = 0;
            const char* text = lua_tolstring(m_L, -1, &length);
            result = text != nullptr ? std::string(text, length) : "(nil)";
        }
        lua_settop(m_L, top);
        return result;
    }

    lua_State* m_L = nullptr;
};

} // namespace LuaInterface::Modules::Testing
