#pragma once
// SerializedField: one named field of a component type as prefabs store it,
// type-erased so the registry can hold the fields of any component class.
//
// A field moves through three steps:
// - write: live component -> JSON (PrefabWriter);
// - read: JSON -> a stored value, when the prefab loads; this is where bad
//   JSON is refused (System::FormatException) and where asset references
//   have already been resolved, so a prefab never needs its bundle again;
// - apply: stored value -> a new instance's component, at instantiation;
//   references to objects of the same prefab resolve to the new copies here.
// remap (reference fields only) retargets a copy's references for
// Object::Instantiate, see ComponentSerialization::RemapReferences.
//
// ComponentSerialization::Field builds these from getters and setters; the
// JSON shape of each value type is its FieldCodec (FieldCodec.h).

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/AssetType.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace KilnEngine {

class Component;
class ObjectRemap;

using SerializedJson = nlohmann::ordered_json;

// What a field sees while a live tree is written.
class FieldWriteContext {
public:
    virtual ~FieldWriteContext() = default;
    // The local id of a scene object or component of the tree being
    // written, or 0 when it is not part of it.
    virtual int64_t LocalIdOf(const Object& object) const = 0;
    // The index of `asset` in the prefab's asset table (added on first use),
    // or -1 when it can't be referred to (the writer logs why).
    virtual int64_t AssetIndexOf(const Object& asset, const AssetType& declaredType) = 0;
};

// What a field sees while a prefab's JSON is read.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // Whether the prefab declares this object or component id.
    virtual bool HasLocalId(int64_t id) const = 0;
    // The asset of an asset-table entry as resolved at load (null when it
    // was missing, which was logged then). A bad index is a FormatException.
    virtual Ref<Object> AssetAt(int64_t index) const = 0;
};

// What a field sees while its value is set on a new instance.
class FieldApplyContext {
public:
    virtual ~FieldApplyContext() = default;
    // The new copy of the prefab object or component with this id, or null
    // (a skipped component, say).
    virtual Ref<Object> Local(int64_t id) const = 0;
};

struct SerializedField {
    using WriteFn = std::function<SerializedJson(const Component& component, FieldWriteContext& context)>;
    using ReadFn = std::function<std::any(const SerializedJson& json, const FieldReadContext& context)>;
    using ApplyFn = std::function<void(Component& component, const std::any& value, const FieldApplyContext& context)>;
    using RemapFn = std::function<void(Component& component, const ObjectRemap& remap)>;

    std::string name;
    WriteFn write;
    ReadFn read;
    ApplyFn apply;
    RemapFn remap; // empty for fields without references
    // The declared type of the assets the field refers to (Ref<Sprite> ->
    // Sprite), so a loading prefab asks its bundle for the right type; null
    // for fields without references.
    const AssetType* referencedType = nullptr;
};

} // namespace KilnEngine
