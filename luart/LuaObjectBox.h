#pragma once
// The userdata behind engine and program objects. Engine objects are held
// by Ref (the engine owns them; a destroyed one reads as null); program
// objects share ownership with C++ through the shared_ptr.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <typeinfo>

namespace LuaInterface::detail {

struct ObjectBox {
    enum class Kind { Engine, Program };
    Kind BoxKind = Kind::Program;
    KilnEngine::Ref<KilnEngine::Object> Engine;
    std::shared_ptr<void> Owner;
    void* Raw = nullptr;                       // the object as *Type
    const std::type_info* Type = &typeid(void);
};

} // namespace LuaInterface::detail
