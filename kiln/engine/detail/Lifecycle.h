#pragma once
// The engine's lifecycle machinery: attaching components, activity changes,
// hierarchy moves and destruction, with the hook calls they imply. Shared by
// SceneObject, Component, Transform, the frame loop and the scene manager.
//
// Safety rule: every walk that calls out to user code marks the object it
// walks as busy, and busy objects are never freed (DestroyImmediate falls
// back to a deferred destroy), so raw pointers held by those walks stay valid.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"

#include <exception>
#include <memory>
#include <string>

namespace KilnEngine {
class Transform;
class Behaviour;
}

namespace KilnEngine::detail {

struct SceneData;

class Lifecycle {
public:
    class BusyScope {
    public:
        explicit BusyScope(SceneObject* object) noexcept : m_Object(object) {
            if (m_Object) ++m_Object->m_Busy;
        }
        ~BusyScope() {
            if (m_Object) --m_Object->m_Busy;
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        SceneObject* m_Object;
    };

    // ---- creation ----
    // A new root of `scene` with a plain Transform, active but not yet
    // refreshed (the caller runs RefreshActive when it is ready).
    static SceneObject* NewRoot(std::string name, SceneData* scene);
    static std::unique_ptr<SceneObject> NewDetached(std::string name);
    static Ref<Component> Attach(SceneObject* object, std::unique_ptr<Component> component,
                                 const ComponentType& type, bool activate);

    // ---- activity ----
    static void RefreshActive(SceneObject* object);
    static void RefreshRunning(Behaviour* behaviour);
    static void SetEnabled(Behaviour* behaviour, bool enabled);

    // ---- hierarchy ----
    static std::unique_ptr<SceneObject> Detach(SceneObject* object);
    static void AttachChild(SceneObject* parent, std::unique_ptr<SceneObject> child, size_t index);
    static void AttachRoot(SceneData* scene, std::unique_ptr<SceneObject> root, size_t index);
    static void SetScene(SceneObject* object, SceneData* scene) noexcept;
    // Runs OnParentChanged on the moved transform and OnTransformParentChanged
    // on the running behaviours of the subtree.
    static void NotifyParentChanged(SceneObject* moved);
    // OnTransformChildrenChanged on the running behaviours of `parent`.
    static void NotifyChildrenChanged(SceneObject* parent);
    static void MoveSibling(SceneObject* object, size_t index);

    // ---- destruction ----
    static void DestroyNow(Object* object);
    static void DestroyImmediate(Object* object);
    // Whether Destroy may be asked for at all (a lone Transform may not; logs).
    static bool MayDestroy(const Object* object);
    static bool IsSubtreeBusy(const SceneObject* object) noexcept;
    // Reset path: frees without hooks.
    static void FreeSilently(std::unique_ptr<SceneObject> object);

    // ---- instantiate ----
    static Object* Instantiate(Object* original, Transform* parent, bool worldPositionStays);

    // ---- hooks ----
    template <class Call>
    static void CallHook(MonoBehaviour* behaviour, const char* hook, Call&& call) {
        BusyScope busy(behaviour->Owner());
        try {
            call();
        } catch (...) {
            LogHookException(std::current_exception(), behaviour, hook);
        }
    }
    static void LogHookException(const std::exception_ptr& error, const Component* component, const char* where);
    static std::string Describe(const Component* component);

    // Every running MonoBehaviour in loaded scenes (pre-order), for
    // application notifications. `visit` may change anything.
    template <class Visit>
    static void ForEachRunningBehaviour(Visit&& visit);

private:
    static void AwakeAndEnable(Component* component);
    static void DestroySceneObject(SceneObject* object);
    static void DestroyComponent(Component* component);
    static void MarkDestroying(SceneObject* object) noexcept;
    static void CallOnDestroy(SceneObject* object);
    static void Kill(SceneObject* object) noexcept;
    static void ReplaceTransform(SceneObject* object, std::unique_ptr<Component> replacement);
    static std::unique_ptr<SceneObject> CopyTree(const SceneObject* original, ObjectRemap& remap);
    static void CollectRunning(SceneObject* object, std::vector<Ref<MonoBehaviour>>& out);
    static void CollectRunningInScenes(std::vector<Ref<MonoBehaviour>>& out);
};

template <class Visit>
void Lifecycle::ForEachRunningBehaviour(Visit&& visit) {
    std::vector<Ref<MonoBehaviour>> running;
    CollectRunningInScenes(running);
    for (auto& behaviour : running) {
        MonoBehaviour* target = behaviour.TryGet();
        if (target && target->isActiveAndEnabled()) visit(target);
    }
}

} // namespace KilnEngine::detail
