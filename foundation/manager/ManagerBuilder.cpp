/*
 * Keeps one component per manager type on a shared host object. Requests look in the map first and
 * add a component to the host only when no live one is stored. The map is keyed by the address of
 * the type object, so a type must be represented by the same ComponentType object each time.
 */
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Object.h"

using KilnEngine::Component;
using KilnEngine::ComponentType;
using KilnEngine::Ref;
using KilnEngine::SceneObject;

Ref<SceneObject> ManagerBuilder::ManagerGo() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<SceneObject>& go = s_ManagerGo;
    // True both before the first use and after the host was destroyed, so a lost host is made
    // anew.
    if (!go) {
        go = SceneObject::Create(MANAGER_NAME);
        KilnEngine::Object::DontDestroyOnLoad(go);
    }
    return go;
}

Ref<Component> ManagerBuilder::Lookup(const ComponentType& type) {
    KILN_ASSERT_MAIN_THREAD();
    Map& map = s_TypeToComponent;
    auto it = map.find(&type);
    if (it == map.end()) return {};
    if (!it->second) {
        map.erase(it);
        return {};
    }
    return it->second;
}

void ManagerBuilder::Store(const ComponentType& type, const Ref<Component>& component) {
    s_TypeToComponent[&type] = component;
}

Ref<Component> ManagerBuilder::Get(const ComponentType& type) {
    if (Ref<Component> stored = Lookup(type)) return stored;
    Ref<Component> created = ManagerGo()->AddComponent(type);
    // A failed creation is not stored, so the next request tries again.
    if (created) Store(type, created);
    return created;
}

void ManagerBuilder::Build(const std::vector<const ComponentType*>& components) {
    for (const ComponentType* type : components) {
        if (type == nullptr) {
            KilnEngine::Debug::LogError("ManagerBuilder.Build> null manager type skipped");
            continue;
        }
        Get(*type);
    }
}

void ManagerBuilder::Destroy(const ComponentType& type) {
    KILN_ASSERT_MAIN_THREAD();
    Map& map = s_TypeToComponent;
    auto it = map.find(&type);
    if (it == map.end()) return;
    // The reference is copied out because erasing invalidates the iterator. With the entry gone
    // before the component is destroyed, a lookup in between can't find it.
    Ref<Component> component = it->second;
    map.erase(it);
    if (component) KilnEngine::Object::Destroy(component);
}

size_t ManagerBuilder::Count() {
    size_t live = 0;
    for (const auto& [type, component] : s_TypeToComponent)
        if (component) ++live;
    return live;
}

void ManagerBuilder::ResetForTests() {
    s_TypeToComponent.clear();
    s_ManagerGo = nullptr;
}
