/*
 * Resolves Lua globals by name, through an installed finder if there is one and otherwise through
 * the Lua host, and keeps the result in the LuaGlobal while it stays alive.
 */
#include "ui/multilang/LuaGlobals.h"

#include "startup/lua/LuaManager.h"

#include "foundation/manager/ManagerBuilder.h"

namespace UC::MultiLang {

namespace {

// Built on first use, so the order of static initialisation across files does not matter.
LuaGlobalSource::Finder& Installed() {
    static LuaGlobalSource::Finder s_Finder;
    return s_Finder;
}

} // namespace

std::shared_ptr<LuaInterface::LuaFunction> LuaGlobalSource::Find(const char* name) {
    if (const Finder& finder = Installed()) return finder(name);
    const KilnEngine::Ref<Manager::LuaManager> host = ManagerBuilder::Find<Manager::LuaManager>();
    return host ? host->GetLuaFunction(name) : nullptr;
}

void LuaGlobalSource::Set(Finder finder) { Installed() = std::move(finder); }
void LuaGlobalSource::Reset() { Installed() = nullptr; }

std::shared_ptr<LuaInterface::LuaFunction> LuaGlobal::Get() {
    if (m_Held && m_Held->IsAlive()) return m_Held;
    // Dropped before the lookup, so a dead function is not kept if Find throws.
    m_Held.reset();
    m_Held = LuaGlobalSource::Find(m_Name);
    if (m_Held && !m_Held->IsAlive()) m_Held.reset();
    return m_Held;
}

void ReleaseLuaFunction(std::shared_ptr<LuaInterface::LuaFunction>& function) {
    if (function && function->IsAlive()) function->Dispose();
    function.reset();
}

} // namespace UC::MultiLang
