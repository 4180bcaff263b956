#pragma once
// The userdata behind engine and program objects. Engine objects are held
// by Ref (the engine owns them; a destroyed one reads as null); program
// objects share ownership with C++ through the shared_ptr. Arrays and
// delegates are program objects whose shared metatable needs per-type
// operations: Ops points at them, OpsKind tells which they are (None and
// nullptr for every other object), so a metamethod handed the wrong kind of
// box refuses it instead of misreading it.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace LuaInterface::detail {

struct ObjectBox {
    // Tells our boxes from other userdata of the same size without a
    // metatable lookup on every call.
    static constexpr uint64_t kMagic = 0x4C75614F626A4278ull;
    uint64_t Magic = kMagic;
    enum class Kind { Engine, Program };
    Kind BoxKind = Kind::Program;
    KilnEngine::Ref<KilnEngine::Object> Engine;
    // An engine box's last typed view of its object (the box never changes
    // object, so the view stays right while the object lives).
    const std::type_info* CastType = nullptr;
    void* CastPointer = nullptr;
    std::shared_ptr<void> Owner;
    void* Raw = nullptr;                       // the object as *Type
    const std::type_info* Type = &typeid(void);
    enum class OpsKind : uint8_t { None, Array, Delegate };
    OpsKind OpsFor = OpsKind::None;
    const void* Ops = nullptr;
};

} // namespace LuaInterface::detail
