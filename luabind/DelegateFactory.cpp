/*
 * Keeps one table for the whole process from C++ delegate type to Lua name and creator. Init has
 * to fill it before creation can succeed; lookups never add an entry, and creating an unregistered
 * type throws. The header's typed CreateDelegate checks the table and then uses the run-time
 * slots, while the stack form here calls the stored creator.
 */
#include "luabind/DelegateFactory.h"

#include <algorithm>

namespace LuaFramework {

std::unordered_map<std::type_index, DelegateFactory::Entry>& DelegateFactory::Table() {
    // Built on the first call, so callers running during static initialisation also find it
    // constructed.
    static std::unordered_map<std::type_index, Entry> s_Table;
    return s_Table;
}

void DelegateFactory::Init() {
    Table().clear();
    RegisterDelegateTypes();
}

bool DelegateFactory::IsRegistered(std::type_index type) { return Table().count(type) != 0; }

const DelegateFactory::Entry* DelegateFactory::Find(std::type_index type) {
    auto found = Table().find(type);
    return found == Table().end() ? nullptr : &found->second;
}

size_t DelegateFactory::Count() { return Table().size(); }

std::vector<std::string> DelegateFactory::RegisteredNames() {
    std::vector<std::string> names;
    names.reserve(Table().size());
    for (const auto& [type, entry] : Table()) {
        (void)type;
        names.push_back(entry.LuaName);
    }
    // Hash order is unspecified, so sorting makes the result repeatable. A name shared by two
    // types appears twice.
    std::sort(names.begin(), names.end());
    return names;
}

void DelegateFactory::RequireRegistered(std::type_index type) {
    if (!IsRegistered(type))
        throw System::InvalidOperationException(std::string("DelegateFactory.CreateDelegate> delegate type not registered: ") +
                                                type.name());
}

void DelegateFactory::CreateDelegate(std::type_index type, lua_State* L, int fnIdx, int selfIdx) {
    const Entry* entry = Find(type);
    if (!entry)
        throw System::InvalidOperationException(std::string("DelegateFactory.CreateDelegate> delegate type not registered: ") +
                                                type.name());
    entry->Create(L, fnIdx, selfIdx);
}

void DelegateFactory::ResetForTests() {
    Table().clear();
    LuaInterface::LuaDelegateSlotsReset();
}

} // namespace LuaFramework
