/*
 * Joins the engine's data folders and fixed names into Lua paths without a trailing slash; the
 * longer paths build on the shorter ones, so changing luaDir also moves toluaDir.
 */
#include "startup/lua/LuaConst.h"

#include "foundation/config/AppConst.h"

#include "kiln/engine/Application.h"

namespace LuaFramework {

std::string LuaConst::luaDir() { return KilnEngine::Application::dataPath() + "/" + kLuaFolder; }

std::string LuaConst::toluaDir() { return luaDir() + "/" + AppConst::ToLuaDir; }

std::string LuaConst::luaResDir() {
    return KilnEngine::Application::persistentDataPath() + "/" + osDir + "/" + kLuaFolder;
}

std::string LuaConst::zbsDir() { return luaResDir() + "/" + kDebuggerFolder; }

} // namespace LuaFramework
