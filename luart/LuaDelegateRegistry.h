#pragma once
// The state's weak table of event objects, keyed by (delegate type,
// function reference, self-table reference) so one Lua function used for two
// delegate types never binds the wrong signature. Entries die with their
// event object; Prune() drops dead and absent ones.

#include <cstddef>
#include <map>
#include <memory>
#include <tuple>
#include <typeindex>

namespace LuaInterface {

class LuaDelegate;

class LuaDelegateRegistry {
public:
    struct Key {
        std::type_index DelegateType;
        int FunctionRef;
        int SelfRef; // 0 for the plain form
        bool operator<(const Key& other) const noexcept {
            return std::tie(DelegateType, FunctionRef, SelfRef) <
                   std::tie(other.DelegateType, other.FunctionRef, other.SelfRef);
        }
    };

    // The live, non-absent event object for the key; a dead entry is dropped.
    std::shared_ptr<LuaDelegate> Find(const Key& key);
    void Add(const Key& key, const std::shared_ptr<LuaDelegate>& target);
    void Remove(const Key& key) { m_Entries.erase(key); }
    // Drops entries whose event object is gone or absent.
    void Prune();
    size_t Count() const noexcept { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

private:
    std::map<Key, std::weak_ptr<LuaDelegate>> m_Entries;
};

} // namespace LuaInterface
