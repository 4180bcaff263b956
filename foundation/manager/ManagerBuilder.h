#pragma once
// ManagerBuilder: every manager of the client is a component on one
// persistent scene object, "Manager", made on first use and kept across scene
// loads. A manager is created the first time anybody asks for it.
// Main thread only.
//
// Entries whose component has died (destroyed directly, or with the host
// object) are dropped on lookup, so Get never hands out a dead manager.

#include "kiln/engine/Component.h"
#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"

#include <unordered_map>
#include <vector>

class ManagerBuilder {
public:
    static constexpr const char* MANAGER_NAME = "Manager";

    // The host object, made (and kept across scene loads) when missing.
    static KilnEngine::Ref<KilnEngine::SceneObject> ManagerGo();

    // The stored component for the type, or a new one added to ManagerGo.
    // Null (with an error log) when the type can't be made as a component.
    static KilnEngine::Ref<KilnEngine::Component> Get(const KilnEngine::ComponentType& type);
    template <class T>
    static KilnEngine::Ref<T> Get();

    // The stored live component for the type, or null: never creates one
    // (code that must not start a manager early only looks).
    static KilnEngine::Ref<KilnEngine::Component> Find(const KilnEngine::ComponentType& type) { return Lookup(type); }
    template <class T>
    static KilnEngine::Ref<T> Find() {
        return Lookup(KilnEngine::TypeOf<T>()).template Cast<T>();
    }

    // Get for each type, in order; null entries are skipped with an error log.
    static void Build(const std::vector<const KilnEngine::ComponentType*>& components);

    // Removes the entry and destroys its component; nothing when none is stored.
    static void Destroy(const KilnEngine::ComponentType& type);
    template <class T>
    static void Destroy() {
        Destroy(KilnEngine::TypeOf<T>());
    }

    // Live entries (dead ones are not counted).
    static size_t Count();
    // Forgets the host object and every entry (does not destroy them).
    static void ResetForTests();

private:
    using Map = std::unordered_map<const KilnEngine::ComponentType*, KilnEngine::Ref<KilnEngine::Component>>;

    // The live stored component, dropping a dead entry.
    static KilnEngine::Ref<KilnEngine::Component> Lookup(const KilnEngine::ComponentType& type);
    static void Store(const KilnEngine::ComponentType& type, const KilnEngine::Ref<KilnEngine::Component>& component);

    static inline Map s_TypeToComponent;
    static inline KilnEngine::Ref<KilnEngine::SceneObject> s_ManagerGo;
};

template <class T>
KilnEngine::Ref<T> ManagerBuilder::Get() {
    const KilnEngine::ComponentType& type = KilnEngine::TypeOf<T>();
    if (KilnEngine::Ref<KilnEngine::Component> stored = Lookup(type)) return stored.template Cast<T>();
    // Typed add: works for managers without a registered factory too.
    KilnEngine::Ref<T> created = ManagerGo()->template AddComponent<T>();
    if (created) Store(type, created);
    return created;
}
