#pragma once
// What the state knows of a registered C++ class: its Lua name, metatable
// and base, and how to turn a pointer to it into a pointer to the base.

#include <string>
#include <typeindex>

namespace LuaInterface {

struct LuaClassInfo {
    std::string FullName;               // "Module.Class"
    std::type_index Type = typeid(void);
    int MetatableRef = 0;               // registry slot of the class table
    const LuaClassInfo* Base = nullptr;
    void* (*ToBase)(void*) = nullptr;   // pointer adjustment to Base
};

} // namespace LuaInterface
