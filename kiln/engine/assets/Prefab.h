#pragma once
// Prefab: an asset holding a template tree of scene objects with their
// components and field values (PrefabFormat.h), from which Instantiate makes
// independent copies.
//
// Instantiate:
// - builds the whole tree inactive, sets every component's fields in
//   prefab order (parents before children), and only then activates the
//   root, so Awake/OnEnable see complete objects with their references set;
// - references to objects and components of the prefab resolve to the new
//   instance's own copies; asset references to the assets found at load;
// - the root is named "<name>(Clone)"; with a parent it becomes its last
//   child keeping the prefab's local values (instantiateInWorldSpace takes
//   them as world values instead); without one it is a root of the active
//   scene;
// - a parent that is destroyed or being destroyed: error log and null;
// - a field whose setter refuses its value: error log naming the prefab,
//   object, component and field; that field keeps its default and the rest
//   of the instance is made.
//
// A component type that is not registered when the prefab loads is left out
// with an error log (PrefabContent.h); register component types at start-up,
// before their prefabs load.
//
// Loading: Decode is a built-in decoder of AssetTypeRegistry (asset type
// "Prefab"), so AssetBundle::LoadAsset<Prefab>(name) and
// ResourcesAssets::Load<Prefab>(path) (".prefab" files) give prefabs.
// RegisterAssetType() installs it again after a test unregistered it.

#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/PrefabContent.h"

#include <string>
#include <string_view>

namespace KilnEngine {

class Prefab : public Object, public IInstantiableAsset {
public:
    static constexpr const char* AssetTypeName = "Prefab";

    static void RegisterAssetType();
    // The "Prefab" asset decoder.
    static Ref<Object> Decode(const AssetBlob& blob, const AssetLoadContext& context);
    // A prefab from its JSON text; System::FormatException when it is damaged.
    // `context` resolves the asset table (null: assets read as missing).
    static Ref<Prefab> FromJson(std::string_view json, std::string name, const AssetLoadContext* context = nullptr);

    explicit Prefab(PrefabContent content);

    Ref<SceneObject> Instantiate(const Ref<Transform>& parent = nullptr, bool instantiateInWorldSpace = false) const;
    // Object::Instantiate of a prefab comes here.
    Object* InstantiateAsset(Transform* parent, bool worldPositionStays) const override;
    // Placed at a world position and rotation (under `parent` when given).
    Ref<SceneObject> Instantiate(const Vector3& position, const Quaternion& rotation,
                                 const Ref<Transform>& parent = nullptr) const;

    const PrefabContent& content() const noexcept { return m_Content; }
    // The name of the template's root object.
    const std::string& rootName() const noexcept { return m_Content.objects().front().name; }

    std::string GetTypeName() const override { return "KilnEngine.Prefab"; }

private:
    enum class Placement { Local, World, Given };
    Ref<SceneObject> Build(const Ref<Transform>& parent, Placement placement, const Vector3& position,
                           const Quaternion& rotation) const;

    PrefabContent m_Content;
};

} // namespace KilnEngine
