#pragma once
// Component: something attached to a scene object (its Transform, behaviours,
// later renderers and UI parts). The scene object owns its components; a
// component's constructor runs before it is attached, so anything that needs
// gameObject() belongs in Awake (MonoBehaviour).
//
// Copying for Instantiate uses the class's copy constructor: a component that
// is copy-constructible can be instantiated with no extra code. Engine state
// (owner, lifecycle flags, routines) is never copied. RemapReferences lets a
// copy point its Refs at the copies of objects inside the copied hierarchy.

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class SceneObject;
class Transform;
class ObjectRemap;

namespace detail {
class Lifecycle;
class FrameLists;
} // namespace detail

enum class ComponentKind : uint8_t { Plain, Behaviour, MonoBehaviour, Transform };

class Component : public Object {
public:
    // Null before the component is attached.
    Ref<SceneObject> gameObject() const;
    Ref<Transform> transform() const;
    // Engine internals: the owner without a handle.
    SceneObject* Owner() const noexcept { return m_Owner; }
    ComponentKind kind() const noexcept { return m_Kind; }

    // A component's name is its object's name (setting renames the object).
    const std::string& name() const override;
    void set_name(std::string value) override;
    std::string GetTypeName() const override;
    // The descriptor it was added with (null before it is attached).
    const ComponentType* componentType() const noexcept { return m_Type; }

    // True from the moment its destruction (or its object's) began.
    bool IsBeingDestroyed() const noexcept;

    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // Forwarders to the owner (see SceneObject.h); null/empty when detached.
    template <class T>
    Ref<T> GetComponent() const;
    Ref<Component> GetComponent(const ComponentType& type) const;
    template <class T>
    void GetComponents(std::vector<Ref<T>>& out) const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(bool includeInactive, std::vector<Ref<T>>& out) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;

protected:
    Component() noexcept : m_Kind(ComponentKind::Plain) {}
    explicit Component(ComponentKind kind) noexcept : m_Kind(kind) {}
    Component(const Component& other) : Object(other), m_Kind(other.m_Kind) {}

    // Instantiate calls this on every copied component once the whole copy
    // exists and before its Awake; `remap(ref)` gives the copy of an object
    // from the original hierarchy, or ref itself for anything outside it.
    virtual void RemapReferences(const ObjectRemap& remap) { (void)remap; }

private:
    friend class detail::Lifecycle;
    friend class SceneObject;

    SceneObject* m_Owner = nullptr;
    const ComponentType* m_Type = nullptr;
    ComponentKind m_Kind;
    bool m_Awoken = false;
    bool m_Destroying = false;
};

// Engine internals: dynamic_cast<T*>(component), remembered per component
// class. The first cast of an instance of a class to T is a dynamic_cast;
// later ones reuse its answer (a class's instances all have the same
// layout). A component that is not attached, is made at run time, or is
// under construction or destruction (its dynamic type is then a base class)
// is simply cast.
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<std::remove_const_t<T>, Component>) {
        return component;
    } else {
        if (!component) return nullptr;
        const ComponentType* type = component->componentType();
        if (!type || type->cppType() != &typeid(*component)) return dynamic_cast<T*>(component);
        ComponentType::CastMemo& memo = type->castMemo(detail::CastTargetOf<std::remove_const_t<T>>());
        if (memo.state == ComponentType::CastMemo::Unknown) {
            T* cast = dynamic_cast<T*>(component);
            memo.state = cast ? ComponentType::CastMemo::IsA : ComponentType::CastMemo::NotA;
            if (cast)
                memo.offset = reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component);
            return cast;
        }
        if (memo.state == ComponentType::CastMemo::NotA) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + memo.offset);
    }
}

template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

} // namespace KilnEngine

// The forwarding templates need SceneObject.
#include "kiln/engine/SceneObject.h"
