/*
 * Turns parsed prefab content into live scene objects. Decode and FromJson both go through
 * PrefabContent::Parse, and every form of Instantiate ends in Build. Build creates the tree with
 * its components, then applies field values, then places and activates the root. The ApplyContext
 * filled in the first pass maps prefab ids to the new objects for the second. Build only reads the
 * content, so one prefab can be instantiated again and again.
 */
#include "kiln/engine/assets/Prefab.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"

#include <unordered_map>
#include <vector>

namespace KilnEngine {

Ref<Object> Prefab::Decode(const AssetBlob& blob, const AssetLoadContext& context) {
    PrefabContent content = PrefabContent::Parse(blob.Text(), "'" + blob.name + "' ('" + context.sourceName() + "')",
                                                 &context);
    Ref<Prefab> prefab = Object::Create<Prefab>(std::move(content));
    prefab->set_name(blob.name);
    return prefab;
}

namespace {

// The new instance's objects by prefab id. Handles rather than pointers: a
// setter may destroy part of the instance while it is being built.
class ApplyContext final : public FieldApplyContext {
public:
    void Add(int64_t id, Ref<Object> object) { m_Objects.emplace(id, std::move(object)); }
    // Gives an empty reference for an object that is gone and for an id never added, such as a
    // component that Parse left out because its type is not registered.
    Ref<Object> Local(int64_t id) const override {
        auto it = m_Objects.find(id);
        return it == m_Objects.end() || !it->second ? Ref<Object>() : it->second;
    }

private:
    std::unordered_map<int64_t, Ref<Object>> m_Objects;
};

Ref<Component> AddPart(SceneObject& object, const PrefabComponentData& part) {
    // Types are compared by address, so only the exact Transform matches. Parse accepts a
    // transform only as the first component, so a subclass takes over before other components are
    // added.
    const ComponentType& type = part.type->componentType();
    // The plain Transform is already there; a Transform subclass replaces it.
    if (&type == &TypeOf<Transform>()) return object.transform();
    return object.AddComponent(type);
}

} // namespace

void Prefab::RegisterAssetType() {
    AssetTypeRegistry::Register(std::string(AssetTypeRegistry::PrefabTypeName), &Prefab::Decode);
}

Ref<Prefab> Prefab::FromJson(std::string_view json, std::string name, const AssetLoadContext* context) {
    PrefabContent content = PrefabContent::Parse(json, "'" + name + "'", context);
    Ref<Prefab> prefab = Object::Create<Prefab>(std::move(content));
    prefab->set_name(std::move(name));
    return prefab;
}

// A null parent gives a root object. The result is null when Build refuses the parent.
Object* Prefab::InstantiateAsset(Transform* parent, bool worldPositionStays) const {
    return Instantiate(Ref<Transform>(parent), worldPositionStays).TryGet();
}

Prefab::Prefab(PrefabContent content) : m_Content(std::move(content)) {
    // rootName and Build take the first object without checking, so this must hold for every
    // prefab.
    if (m_Content.objects().empty()) throw System::ArgumentException("A prefab needs at least its root object");
}

Ref<SceneObject> Prefab::Instantiate(const Ref<Transform>& parent, bool instantiateInWorldSpace) const {
    // The position and rotation are placeholders here; Build reads them only for Placement::Given.
    return Build(parent, instantiateInWorldSpace ? Placement::World : Placement::Local, Vector3(), Quaternion());
}

Ref<SceneObject> Prefab::Instantiate(const Vector3& position, const Quaternion& rotation,
                                     const Ref<Transform>& parent) const {
    return Build(parent, Placement::Given, position, rotation);
}

Ref<SceneObject> Prefab::Build(const Ref<Transform>& parent, Placement placement, const Vector3& position,
                               const Quaternion& rotation) const {
    Transform* parentTransform = parent.TryGet();
    const bool parentDying = parentTransform && (!parentTransform->Owner() || parentTransform->Owner()->IsBeingDestroyed());
    // A handle that is set but no longer resolves means the parent was destroyed. An empty handle
    // means that no parent was asked for, and passes.
    if ((parent.Handle() && !parentTransform) || parentDying) {
        Debug::LogError("Instantiate of prefab '" + name() + "' under a parent that is destroyed or being destroyed was refused");
        return {};
    }

    const std::vector<PrefabObjectData>& objects = m_Content.objects();
    std::vector<Ref<SceneObject>> made;
    made.reserve(objects.size());
    // parts[i][k] belongs to objects[i].components[k]; the second pass relies on the equal
    // indices.
    std::vector<std::vector<Ref<Component>>> parts(objects.size());
    ApplyContext context;
    Ref<SceneObject> root;
    try {
        // 1. The tree, inactive from the root down, so nothing wakes yet.
        for (size_t i = 0; i < objects.size(); ++i) {
            const PrefabObjectData& data = objects[i];
            Ref<SceneObject> object = SceneObject::Create(i == 0 ? data.name + "(Clone)" : data.name);
            if (i == 0) {
                root = object;
                // Must come before any component is added to the root or its children, or they
                // could wake without their field values.
                object->SetActive(false);
                if (parentTransform) object->transform()->SetParent(parent, false);
            } else {
                // Parse lists parents before children, so the parent is already in `made`. False
                // keeps the local values instead of preserving the world ones.
                object->transform()->SetParent(made[static_cast<size_t>(data.parentIndex)]->transform(), false);
                object->SetActive(data.active);
            }
            object->set_tag(data.tag);
            object->set_layer(data.layer);
            context.Add(data.id, object);
            for (const PrefabComponentData& part : data.components) {
                Ref<Component> added = AddPart(*object, part);
                if (added) context.Add(part.id, added);
                // An empty reference is stored too, so that the indices stay in step with the
                // prefab's components.
                parts[i].push_back(std::move(added));
            }
            made.push_back(std::move(object));
        }

        // 2. Field values, now that every reference target exists.
        for (size_t i = 0; i < objects.size(); ++i) {
            for (size_t k = 0; k < parts[i].size(); ++k) {
                // Looked up again for each component, since a setter that ran earlier may have
                // destroyed it.
                Component* live = parts[i][k].TryGet();
                if (!live) continue;
                const PrefabComponentData& part = objects[i].components[k];
                if (part.enabled)
                    if (auto* behaviour = dynamic_cast<Behaviour*>(live)) behaviour->set_enabled(*part.enabled);
                for (const auto& [field, value] : part.values) {
                    // Caught per field, so one refused value costs only that field and the loop
                    // goes on.
                    try {
                        field->apply(*live, value, context);
                    } catch (...) {
                        Debug::LogError("Prefab '" + name() + "': field '" + field->name + "' of " + part.type->name() +
                                        " on '" + m_Content.PathOf(i) + "' was not set: " +
                                        System::DescribeException(std::current_exception()));
                    }
                }
            }
        }

        // 3. Placement, then wake the instance.
        Transform* rootTransform = root ? root->RawTransform() : nullptr;
        // Placement::Local needs no step here, because the root was attached with its local values
        // kept.
        if (rootTransform && placement == Placement::Given) {
            rootTransform->SetPositionAndRotation(position, rotation);
        } else if (rootTransform && placement == Placement::World && parentTransform) {
            const Vector3 scale = rootTransform->localScale();
            const Vector3 parentScale = parentTransform->lossyScale();
            // Cancels the parent's scale: a prefab scale of 2 under a parent scale of 4 becomes
            // 0.5 locally, so 2 in the world. An axis where the parent's scale is 0 keeps its
            // value.
            auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
            // Hands the prefab's local values over as world values. A root at (1,0,0) under a
            // parent at (5,0,0) ends at world (1,0,0), where Placement::Local would give (6,0,0)
            // for an unrotated, unscaled parent.
            rootTransform->SetPositionAndRotation(rootTransform->localPosition(), rootTransform->localRotation());
            rootTransform->set_localScale(
                {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
        }
        // The children got their own flags in the first pass, so this one call wakes the whole
        // tree, or leaves it inactive if the prefab's root is.
        if (root) root->SetActive(objects.front().active);
    } catch (...) {
        // An error outside the field loop must not leave a half-built tree in the scene. The
        // children hang under the root and go with it.
        if (root) Object::DestroyImmediate(root);
        throw;
    }
    return root;
}

} // namespace KilnEngine
