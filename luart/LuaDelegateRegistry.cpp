/*
 * Maps keys to weakly held event objects, so an entry never extends an object's life.
 */
#include "luart/LuaDelegateRegistry.h"

#include "luart/LuaDelegate.h"

namespace LuaInterface {

std::shared_ptr<LuaDelegate> LuaDelegateRegistry::Find(const Key& key) {
    auto it = m_Entries.find(key);
    if (it == m_Entries.end()) return nullptr;
    std::shared_ptr<LuaDelegate> target = it->second.lock();
    // An object can be absent while delegates still own it: Dispose clears both references,
    // leaving nothing to call, so the caller must build a new one.
    if (!target || target->IsAbsent()) {
        m_Entries.erase(it);
        return nullptr;
    }
    return target;
}

void LuaDelegateRegistry::Add(const Key& key, const std::shared_ptr<LuaDelegate>& target) {
    m_Entries[key] = target;
}

void LuaDelegateRegistry::Prune() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        std::shared_ptr<LuaDelegate> target = it->second.lock();
        if (!target || target->IsAbsent()) it = m_Entries.erase(it);
        else ++it;
    }
}

} // namespace LuaInterface
