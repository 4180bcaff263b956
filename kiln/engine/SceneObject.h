#pragma once
// SceneObject: the engine's game object. It lives in a scene, as a root or as
// a child of another scene object, and always has a Transform (component 0).
// Scene roots own their children; every object owns its components.
//
// Activity: activeSelf is the object's own switch; activeInHierarchy is true
// when it and all its ancestors are active. Changing either raises
// Awake/OnEnable or OnDisable on the behaviours it affects (MonoBehaviour.h),
// parents before children. An object that becomes inactive stops its
// behaviours' routines.
//
// Destroying a scene object (Object::Destroy, at the end of the frame):
// 1. OnDisable on every running behaviour of the subtree, parents first;
// 2. OnDestroy on every awoken behaviour of the subtree, parents first (so a
//    child's OnDestroy comes after its parent's);
// 3. the subtree leaves its parent or scene, every Ref to it or to any of its
//    components reads as null, and the memory is freed.
// While that runs the subtree can't get new components or children and can't
// be reactivated or moved; such calls log an error and do nothing.
//
// Component lookups go by C++ type, including base classes and interfaces
// (dynamic_cast, remembered per class: ComponentCast), or by
// ComponentType for callers that hold a type object.
// "InChildren" lookups walk depth-first, pre-order (the object itself, then
// each child's subtree in sibling order) and skip objects that are not active
// in hierarchy unless includeInactive. "InParent" looks at the object itself,
// then its ancestors. Out-parameter forms clear the vector and don't allocate
// when it already has the capacity.

#include "kiln/engine/Component.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace KilnEngine {

namespace detail {
struct SceneData;
}

class SceneObject final : public Object {
public:
    static constexpr int kLayerCount = 32;
    static constexpr const char* kDefaultName = "New Scene Object";
    static constexpr const char* kUntagged = "Untagged";

    // A new active root of the active scene (the scene being built while a
    // scene builder runs).
    static Ref<SceneObject> Create(std::string name = kDefaultName);

    ~SceneObject() override;

    bool activeSelf() const noexcept { return m_ActiveSelf; }
    bool activeInHierarchy() const noexcept { return m_ActiveInHierarchy; }
    void SetActive(bool value);

    int layer() const noexcept { return m_Layer; }
    // 0..31, else System::ArgumentOutOfRangeException.
    void set_layer(int value);
    const std::string& tag() const noexcept { return m_Tag; }
    // An empty tag reads as "Untagged".
    void set_tag(std::string value);
    bool CompareTag(std::string_view tag) const noexcept { return m_Tag == tag; }

    Ref<Transform> transform() const;
    Transform* RawTransform() const noexcept { return m_Transform; }
    Scene scene() const;
    std::string GetTypeName() const override;

    // Adds a component. Its Awake (and OnEnable) run before this returns when
    // the object is active in hierarchy. Adding a Transform subclass (say the
    // UI's RectTransform) replaces the plain Transform, keeping its pose and
    // hierarchy; any other Transform add is refused with an error log and a
    // null Ref, as is adding anything to an object being destroyed.
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args);
    // By type object; needs a factory (ComponentType::CanCreate), else error log and null.
    Ref<Component> AddComponent(const ComponentType& type);

    template <class T>
    Ref<T> GetComponent() const;
    Ref<Component> GetComponent(const ComponentType& type) const;
    template <class T>
    void GetComponents(std::vector<Ref<T>>& out) const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    void GetComponents(const ComponentType& type, std::vector<Ref<Component>>& out) const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    Ref<Component> GetComponentInChildren(const ComponentType& type, bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(bool includeInactive, std::vector<Ref<T>>& out) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent(bool includeInactive = false) const;
    Ref<Component> GetComponentInParent(const ComponentType& type, bool includeInactive = false) const;
    template <class T>
    void GetComponentsInParent(bool includeInactive, std::vector<Ref<T>>& out) const;

    size_t GetComponentCount() const noexcept { return m_Components.size(); }
    Component* RawComponent(size_t index) const noexcept {
        return index < m_Components.size() ? m_Components[index].get() : nullptr;
    }

    // First object active in hierarchy with this name, searching loaded
    // scenes. A name with '/' is a path: "a/b/c" finds an active "a" anywhere,
    // then its active child "b", then "c"; a leading '/' makes "a" a root.
    static Ref<SceneObject> Find(std::string_view nameOrPath);
    // First active object with the tag; null for an unknown tag.
    static Ref<SceneObject> FindWithTag(std::string_view tag);
    static void FindSceneObjectsWithTag(std::string_view tag, std::vector<Ref<SceneObject>>& out);
    static std::vector<Ref<SceneObject>> FindSceneObjectsWithTag(std::string_view tag);

    // Engine internals: the hierarchy without handles.
    SceneObject* RawParent() const noexcept { return m_Parent; }
    size_t RawChildCount() const noexcept { return m_Children.size(); }
    SceneObject* RawChild(size_t index) const noexcept {
        return index < m_Children.size() ? m_Children[index].get() : nullptr;
    }
    detail::SceneData* RawScene() const noexcept { return m_Scene; }
    bool IsBeingDestroyed() const noexcept { return m_Destroying; }
    // Changes whenever a component is added or removed, so a component can
    // remember what it found on its object.
    uint32_t componentsVersion() const noexcept { return m_ComponentsVersion; }

private:
    friend class detail::Lifecycle;
    friend class Transform;

    explicit SceneObject(std::string name);

    Ref<Component> AddComponentOfType(std::unique_ptr<Component> component, const ComponentType& type);
    bool CanAdd(const ComponentType& type) const;

    template <class T>
    static void CollectInChildren(const SceneObject* node, bool includeInactive, std::vector<Ref<T>>& out);
    template <class T>
    static Ref<T> FirstInChildren(const SceneObject* node, bool includeInactive);
    template <class T>
    Ref<T> FirstOfType() const;

    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
    SceneObject* m_Parent = nullptr;
    Transform* m_Transform = nullptr;
    detail::SceneData* m_Scene = nullptr;
    std::string m_Tag = kUntagged;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_Destroying = false;
    uint32_t m_ComponentsVersion = 0;
    // > 0 while the engine is running this object's hooks: it must not be freed then.
    uint32_t m_Busy = 0;
    // Bumped whenever m_Children changes, so walks that call out can notice.
    uint32_t m_ChildrenVersion = 0;
};

// ---- SceneObject templates ----

template <class T, class... Args>
Ref<T> SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    const ComponentType& type = TypeOf<T>();
    if (!CanAdd(type)) return {};
    return AddComponentOfType(std::make_unique<T>(std::forward<Args>(args)...), type).template Cast<T>();
}

template <class T>
Ref<T> SceneObject::FirstOfType() const {
    for (const auto& component : m_Components)
        if (T* match = ComponentCast<T>(component.get())) return Ref<T>::FromHandle(component->HandleBlock(), match);
    return {};
}

template <class T>
Ref<T> SceneObject::GetComponent() const {
    return FirstOfType<T>();
}

template <class T>
void SceneObject::GetComponents(std::vector<Ref<T>>& out) const {
    out.clear();
    for (const auto& component : m_Components)
        if (T* match = ComponentCast<T>(component.get()))
            out.push_back(Ref<T>::FromHandle(component->HandleBlock(), match));
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponents() const {
    std::vector<Ref<T>> out;
    GetComponents<T>(out);
    return out;
}

template <class T>
void SceneObject::CollectInChildren(const SceneObject* node, bool includeInactive, std::vector<Ref<T>>& out) {
    if (!includeInactive && !node->m_ActiveInHierarchy) return;
    for (const auto& component : node->m_Components)
        if (T* match = ComponentCast<T>(component.get()))
            out.push_back(Ref<T>::FromHandle(component->HandleBlock(), match));
    for (const auto& child : node->m_Children) CollectInChildren<T>(child.get(), includeInactive, out);
}

template <class T>
Ref<T> SceneObject::FirstInChildren(const SceneObject* node, bool includeInactive) {
    if (!includeInactive && !node->m_ActiveInHierarchy) return {};
    if (Ref<T> found = node->FirstOfType<T>()) return found;
    for (const auto& child : node->m_Children)
        if (Ref<T> found = FirstInChildren<T>(child.get(), includeInactive)) return found;
    return {};
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    return FirstInChildren<T>(this, includeInactive);
}

template <class T>
void SceneObject::GetComponentsInChildren(bool includeInactive, std::vector<Ref<T>>& out) const {
    out.clear();
    CollectInChildren<T>(this, includeInactive, out);
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    GetComponentsInChildren<T>(includeInactive, out);
    return out;
}

template <class T>
Ref<T> SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* node = this; node; node = node->m_Parent) {
        if (!includeInactive && !node->m_ActiveInHierarchy) continue;
        if (Ref<T> found = node->FirstOfType<T>()) return found;
    }
    return {};
}

template <class T>
void SceneObject::GetComponentsInParent(bool includeInactive, std::vector<Ref<T>>& out) const {
    out.clear();
    for (const SceneObject* node = this; node; node = node->m_Parent) {
        if (!includeInactive && !node->m_ActiveInHierarchy) continue;
        for (const auto& component : node->m_Components)
            if (T* match = ComponentCast<T>(component.get()))
                out.push_back(Ref<T>::FromHandle(component->HandleBlock(), match));
    }
}

// ---- Component forwarders ----

template <class T>
Ref<T> Component::GetComponent() const {
    return m_Owner ? m_Owner->GetComponent<T>() : Ref<T>{};
}
template <class T>
void Component::GetComponents(std::vector<Ref<T>>& out) const {
    if (m_Owner)
        m_Owner->GetComponents<T>(out);
    else
        out.clear();
}
template <class T>
std::vector<Ref<T>> Component::GetComponents() const {
    return m_Owner ? m_Owner->GetComponents<T>() : std::vector<Ref<T>>{};
}
template <class T>
Ref<T> Component::GetComponentInChildren(bool includeInactive) const {
    return m_Owner ? m_Owner->GetComponentInChildren<T>(includeInactive) : Ref<T>{};
}
template <class T>
void Component::GetComponentsInChildren(bool includeInactive, std::vector<Ref<T>>& out) const {
    if (m_Owner)
        m_Owner->GetComponentsInChildren<T>(includeInactive, out);
    else
        out.clear();
}
template <class T>
std::vector<Ref<T>> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_Owner ? m_Owner->GetComponentsInChildren<T>(includeInactive) : std::vector<Ref<T>>{};
}
template <class T>
Ref<T> Component::GetComponentInParent(bool includeInactive) const {
    return m_Owner ? m_Owner->GetComponentInParent<T>(includeInactive) : Ref<T>{};
}

} // namespace KilnEngine
