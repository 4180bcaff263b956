#pragma once
// Object: the base of every engine object (scene objects, components,
// assets). The engine owns every Object; code elsewhere holds Ref<T>.
//
// Property style: getters are named after the property (`name()`), setters
// are `set_<property>(value)`, so the later Lua layer can map both.
//
// Destruction:
// - Destroy(obj) is deferred to the end of the current frame (after LateUpdate
//   and the end-of-frame routines); until then the object works as before.
//   Destroy(obj, delay) waits `delay` seconds of scaled time first. Called
//   outside a frame, it happens at the end of the next PlayerLoop::Tick.
// - DestroyImmediate(obj) destroys at once. While the object (or something in
//   its subtree) is running one of its own callbacks, destroying it now would
//   pull the code out from under itself: that case logs an error and falls
//   back to the deferred Destroy.
// - Destroying a scene object destroys its children and components;
//   destroying a component removes only it (a Transform can't be destroyed
//   alone). Order and hooks are documented in SceneObject.h.
// After destruction every Ref to the object reads as null.

#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KilnEngine {

class Transform;

namespace detail {
class Lifecycle;
class ObjectRegistry;

// Visitor over loaded objects: scene objects and their components (only
// active ones and enabled behaviours unless includeInactive) and assets.
// Returning false stops the walk.
using ObjectVisitor = bool (*)(Object* object, void* context);
void VisitLoadedObjects(bool includeInactive, ObjectVisitor visit, void* context);
Object* InstantiateObject(Object* original, Transform* parent, bool worldPositionStays);
void RegisterAsset(std::unique_ptr<Object> asset);
// Destroy(object) was asked for and waits for the end of the frame (the
// object itself; callers check ancestors of a scene object themselves).
bool IsDestroyPending(const Object* object) noexcept;
} // namespace detail

// An asset that Instantiate turns into scene objects (a prefab): Instantiate
// of such an asset gives what InstantiateAsset makes.
class IInstantiableAsset {
public:
    virtual ~IInstantiableAsset() = default;
    virtual Object* InstantiateAsset(Transform* parent, bool worldPositionStays) const = 0;
};

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return m_Name; }
    virtual void set_name(std::string value) { m_Name = std::move(value); }

    // Unique in the process and never reused (not even across test resets).
    int64_t GetInstanceID() const noexcept { return m_InstanceId; }
    // "name (Type)".
    virtual std::string ToString() const;
    // The type name as scripts see it: "KilnEngine.SceneObject", or the name
    // a component type registered ("UC.Foo").
    virtual std::string GetTypeName() const;

    static void Destroy(const Ref<Object>& object, float delaySeconds = 0.0f);
    static void DestroyImmediate(const Ref<Object>& object);
    // Keeps a root scene object (for a component, its object's root) across
    // scene loads by moving it into the "DontDestroyOnLoad" scene.
    static void DontDestroyOnLoad(const Ref<Object>& object);

    // Deep copy of a scene object (children and components) or, given a
    // component, of its object (with that object's children), returning the
    // copy's matching component.
    // The copy's root is named "<name>(Clone)". With a parent and
    // worldPositionStays == false the copy keeps the original's local pose
    // under the new parent; with true it keeps the original's world pose.
    // Without a parent the copy is a root of the active scene. An
    // IInstantiableAsset (a prefab) gives the scene object it makes.
    template <class T>
    static Ref<T> Instantiate(const Ref<T>& original, const Ref<Transform>& parent = nullptr,
                              bool worldPositionStays = false) {
        Object* copy = detail::InstantiateObject(original.TryGet(), parent.TryGet(), worldPositionStays);
        return Ref<T>(dynamic_cast<T*>(copy));
    }

    // First loaded object of type T: scene objects and components on objects
    // active in hierarchy (behaviours also enabled) unless includeInactive,
    // then assets. Scenes in load order, objects in hierarchy pre-order.
    template <class T>
    static Ref<T> FindObjectOfType(bool includeInactive = false) {
        Ref<T> found;
        detail::VisitLoadedObjects(
            includeInactive,
            [](Object* object, void* context) {
                if (T* match = dynamic_cast<T*>(object)) {
                    *static_cast<Ref<T>*>(context) = Ref<T>(match);
                    return false;
                }
                return true;
            },
            &found);
        return found;
    }
    template <class T>
    static void FindObjectsOfType(std::vector<Ref<T>>& out, bool includeInactive = false) {
        out.clear();
        detail::VisitLoadedObjects(
            includeInactive,
            [](Object* object, void* context) {
                if (T* match = dynamic_cast<T*>(object))
                    static_cast<std::vector<Ref<T>>*>(context)->push_back(Ref<T>(match));
                return true;
            },
            &out);
    }
    template <class T>
    static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false) {
        std::vector<Ref<T>> out;
        FindObjectsOfType<T>(out, includeInactive);
        return out;
    }

    // Creates an asset-like object (not a scene object or component) owned by
    // the engine's object registry until it is destroyed.
    template <class T, class... Args>
    static Ref<T> Create(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        detail::RegisterAsset(std::move(object));
        return Ref<T>(raw);
    }

    // Engine internals: the control block Refs share.
    detail::ObjectHandle* HandleBlock() const noexcept { return m_Handle; }

protected:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: same name, new identity.
    Object(const Object& other);

private:
    friend class detail::Lifecycle;
    friend class detail::ObjectRegistry;

    // Clears every Ref to this object; the engine calls it right before it
    // frees the object.
    void MarkDestroyed() noexcept;

    std::string m_Name;
    int64_t m_InstanceId;
    detail::ObjectHandle* m_Handle;
};

} // namespace KilnEngine
