/*
 * Takes scene objects and components through creation, activation, reparenting, copying and
 * destruction, and calls the matching hooks. Ownership runs downwards through unique_ptrs, from
 * scene to roots to children and components, while parent and owner links are raw. Changes of
 * active or enabled state go through RefreshActive and RefreshRunning, which compare the wanted
 * state with the stored one and act on a difference. They store the new state before calling a
 * hook, because hooks may call back into these methods. An immediate destroy requested while the
 * object's own hooks run is put off through Object::Destroy.
 */
#include "kiln/engine/detail/Lifecycle.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/detail/FrameLists.h"
#include "kiln/engine/detail/ObjectRegistry.h"
#include "kiln/engine/detail/RoutineScheduler.h"
#include "kiln/engine/detail/SceneData.h"

#include <algorithm>

namespace KilnEngine::detail {

namespace {

bool IsBehaviour(const Component* component) noexcept {
    return component->kind() == ComponentKind::Behaviour || component->kind() == ComponentKind::MonoBehaviour;
}

// The kind tag is what makes the static_cast valid. Callers test for null to skip other kinds.
MonoBehaviour* AsMono(Component* component) noexcept {
    return component->kind() == ComponentKind::MonoBehaviour ? static_cast<MonoBehaviour*>(component) : nullptr;
}

} // namespace

// ---- hooks ----

std::string Lifecycle::Describe(const Component* component) {
    // A component that was not attached yet has no type record, so its own type name is used.
    const std::string type = component->componentType() ? component->componentType()->name() : component->GetTypeName();
    const SceneObject* owner = component->Owner();
    return type + " on scene object '" + (owner ? owner->name() : std::string("<detached>")) + "'";
}

void Lifecycle::LogHookException(const std::exception_ptr& error, const Component* component, const char* where) {
    // The condition stays "Type: message" (what exception reports match on);
    // the stack trace field says where it came from.
    std::string context;
    // Building the description can itself throw, for instance when memory runs out. The bare hook
    // name then stands in, so the first error still gets logged.
    try {
        context = std::string(where) + " of " + Describe(component);
    } catch (...) {
        context = where;
    }
    Debug::Write(LogType::Exception, System::DescribeException(error), context);
}

// ---- creation ----

std::unique_ptr<SceneObject> Lifecycle::NewDetached(std::string name) {
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
    // The Transform goes on before anything else, since AttachRoot and AttachChild use m_Transform
    // without a null check.
    Attach(object.get(), std::make_unique<Transform>(), TypeOf<Transform>(), false);
    return object;
}

SceneObject* Lifecycle::NewRoot(std::string name, SceneData* scene) {
    std::unique_ptr<SceneObject> object = NewDetached(std::move(name));
    SceneObject* raw = object.get();
    AttachRoot(scene, std::move(object), scene->roots.size());
    return raw;
}

// Takes ownership and links the component to its object. With `activate` false no hook runs here;
// CopyTree relies on that to hold Awake back until references between the copies have been
// remapped.
Ref<Component> Lifecycle::Attach(SceneObject* object, std::unique_ptr<Component> component, const ComponentType& type,
                                 bool activate) {
    Component* raw = component.get();
    raw->m_Owner = object;
    raw->m_Type = &type;
    if (MonoBehaviour* mono = AsMono(raw)) mono->m_FrameHooks = type.frameHooks() & mono->m_HookMask;
    // Taken before the hooks below run, since a hook may get the component destroyed; callers can
    // test the handle, but not a raw pointer.
    Ref<Component> ref = Ref<Component>::FromHandle(raw->HandleBlock(), raw);
    ++object->m_ComponentsVersion;

    if (raw->kind() == ComponentKind::Transform) {
        if (!object->m_Transform) {
            object->m_Transform = static_cast<Transform*>(raw);
            // The Transform keeps the front place, which ReplaceTransform uses to find it without
            // a search.
            object->m_Components.insert(object->m_Components.begin(), std::move(component));
        } else {
            ReplaceTransform(object, std::move(component));
        }
        return ref;
    }

    object->m_Components.push_back(std::move(component));
    // On an inactive object the component just waits; RefreshActive wakes it when the object
    // becomes active.
    if (activate && object->m_ActiveInHierarchy && !object->m_Destroying) {
        BusyScope busy(object);
        AwakeAndEnable(raw);
    }
    return ref;
}

// Swaps the Transform in place, so the object has one at every step. The pose is copied while the
// previous one is still in use.
void Lifecycle::ReplaceTransform(SceneObject* object, std::unique_ptr<Component> replacement) {
    auto* next = static_cast<Transform*>(replacement.get());
    Transform* previous = object->m_Transform;
    next->CopyPoseFrom(*previous);
    next->m_Awoken = previous->m_Awoken;
    // `old` keeps the previous Transform in memory until the object points at its replacement and
    // the old one has been marked destroyed; it is freed when the method returns.
    std::unique_ptr<Component> old = std::move(object->m_Components.front());
    object->m_Components.front() = std::move(replacement);
    ++object->m_ComponentsVersion;
    object->m_Transform = next;
    next->ForceDirtySubtree();
    old->MarkDestroyed();
}

// ---- activity ----

void Lifecycle::AwakeAndEnable(Component* component) {
    if (component->m_Destroying) return;
    if (!component->m_Awoken) {
        // Set before the hook, so an Awake that causes another refresh of this component doesn't
        // run a second time.
        component->m_Awoken = true;
        if (MonoBehaviour* mono = AsMono(component)) CallHook(mono, "Awake", [mono] { mono->Awake(); });
    }
    if (IsBehaviour(component)) RefreshRunning(static_cast<Behaviour*>(component));
}

void Lifecycle::RefreshRunning(Behaviour* behaviour) {
    SceneObject* owner = behaviour->m_Owner;
    const bool want = behaviour->m_Enabled && behaviour->m_Awoken && !behaviour->m_Destroying && owner &&
                      owner->m_ActiveInHierarchy;
    if (want == behaviour->m_Running) return;
    // Stored before the hook, so nested calls compare against the new state. An OnEnable that
    // disables its own behaviour gets its OnDisable from inside that call, and the outer call has
    // nothing left to do.
    behaviour->m_Running = want;
    MonoBehaviour* mono = AsMono(behaviour);
    // A plain Behaviour has no hooks or frame lists, so the flag is all that changes.
    if (!mono) return;
    // The lists change before the hook, so a hook that flips the state again
    // leaves the lists matching the final state.
    if (want) {
        FrameLists::Join(mono);
        CallHook(mono, "OnEnable", [mono] { mono->OnEnable(); });
    } else {
        FrameLists::Leave(mono);
        CallHook(mono, "OnDisable", [mono] { mono->OnDisable(); });
    }
}

void Lifecycle::SetEnabled(Behaviour* behaviour, bool enabled) {
    if (behaviour->m_Enabled == enabled) return;
    behaviour->m_Enabled = enabled;
    RefreshRunning(behaviour);
}

void Lifecycle::RefreshActive(SceneObject* object) {
    // A root counts as having an active parent. Switching a parent off changes a child whose own
    // flag is on, while a child that was already off returns at the next test and its subtree
    // isn't visited.
    const bool want = object->m_ActiveSelf && !object->m_Destroying &&
                      (object->m_Parent ? object->m_Parent->m_ActiveInHierarchy : true);
    if (want == object->m_ActiveInHierarchy) return;
    object->m_ActiveInHierarchy = want;
    BusyScope busy(object);

    // A hook may flip this object back; the nested refresh then did the rest
    // of the work, so this one stops.
    for (size_t i = 0; i < object->m_Components.size(); ++i) {
        if (object->m_ActiveInHierarchy != want) return;
        // The size is read again on each turn, so components added by a hook are visited too. If
        // Attach has already woken one, the m_Awoken and m_Running tests keep its hooks from
        // running again.
        Component* component = object->m_Components[i].get();
        if (want) {
            AwakeAndEnable(component);
        } else {
            if (IsBehaviour(component)) RefreshRunning(static_cast<Behaviour*>(component));
            // Routines stop when the object goes inactive. Disabling just the behaviour goes
            // through RefreshRunning alone, which leaves its routines as they are.
            if (MonoBehaviour* mono = AsMono(component)) RoutineScheduler::StopAll(mono);
        }
    }
    // Children refresh is idempotent, so when a hook reshapes the child list
    // the walk simply starts over.
    for (size_t i = 0; i < object->m_Children.size();) {
        if (object->m_ActiveInHierarchy != want) return;
        const uint32_t version = object->m_ChildrenVersion;
        RefreshActive(object->m_Children[i].get());
        // If a hook removed child 0 during the visit to child 2, the old child 3 would now be at
        // index 2, and stepping on to 3 would miss it.
        i = (version == object->m_ChildrenVersion) ? i + 1 : 0;
    }
}

// ---- hierarchy ----

std::unique_ptr<SceneObject> Lifecycle::Detach(SceneObject* object) {
    // Hands ownership to the caller, or returns null when no list holds the object. m_Scene keeps
    // its old value; AttachChild or AttachRoot sets the new one.
    std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
    if (object->m_Parent) {
        list = &object->m_Parent->m_Children;
        ++object->m_Parent->m_ChildrenVersion;
    } else if (object->m_Scene) {
        list = &object->m_Scene->roots;
    }
    std::unique_ptr<SceneObject> owned;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(),
                               [object](const std::unique_ptr<SceneObject>& entry) { return entry.get() == object; });
        if (it != list->end()) {
            // Moved out before the erase, because erasing an entry that still owns the object
            // would delete it.
            owned = std::move(*it);
            list->erase(it);
        }
    }
    object->m_Parent = nullptr;
    return owned;
}

// Only links the child in; an index past the end appends. Active state and notifications are left
// to the caller, as Instantiate shows with RefreshActive and NotifyChildrenChanged.
void Lifecycle::AttachChild(SceneObject* parent, std::unique_ptr<SceneObject> child, size_t index) {
    SceneObject* raw = child.get();
    raw->m_Parent = parent;
    SetScene(raw, parent->m_Scene);
    index = std::min(index, parent->m_Children.size());
    parent->m_Children.insert(parent->m_Children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    ++parent->m_ChildrenVersion;
    raw->m_Transform->ForceDirtySubtree();
}

void Lifecycle::AttachRoot(SceneData* scene, std::unique_ptr<SceneObject> root, size_t index) {
    SceneObject* raw = root.get();
    raw->m_Parent = nullptr;
    SetScene(raw, scene);
    index = std::min(index, scene->roots.size());
    scene->roots.insert(scene->roots.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
    raw->m_Transform->ForceDirtySubtree();
}

void Lifecycle::SetScene(SceneObject* object, SceneData* scene) noexcept {
    // Relies on a subtree sharing one scene: when the top already matches, the children are taken
    // to match too.
    if (object->m_Scene == scene) return;
    object->m_Scene = scene;
    for (auto& child : object->m_Children) SetScene(child.get(), scene);
}

// Moves one entry and keeps the order of the others. In [A, B, C, D], moving A to index 2 gives
// [B, C, A, D], and moving D to index 1 gives [A, D, B, C]. An object without a parent must be in
// a scene, since m_Scene is then read unchecked.
void Lifecycle::MoveSibling(SceneObject* object, size_t index) {
    auto& list = object->m_Parent ? object->m_Parent->m_Children : object->m_Scene->roots;
    auto it = std::find_if(list.begin(), list.end(),
                           [object](const std::unique_ptr<SceneObject>& entry) { return entry.get() == object; });
    if (it == list.end()) return;
    const size_t from = static_cast<size_t>(it - list.begin());
    // The object was found above, so the list isn't empty and the subtraction can't wrap.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    if (from < index)
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    list.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    else
        std::rotate(list.begin() + static_cast<std::ptrdiff_t>(index), list.begin() + static_cast<std::ptrdiff_t>(from),
                    list.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    // The counter makes a RefreshActive walk over these children start over. Root lists have no
    // such counter.
    if (object->m_Parent) ++object->m_Parent->m_ChildrenVersion;
}

// Tells the moved object's Transform first, then the running behaviours of the whole subtree.
void Lifecycle::NotifyParentChanged(SceneObject* moved) {
    try {
        moved->m_Transform->OnParentChanged();
    } catch (...) {
        LogHookException(std::current_exception(), moved->m_Transform, "OnParentChanged");
    }
    // Snapshot first: the hooks may move things again.
    std::vector<Ref<MonoBehaviour>> running;
    CollectRunning(moved, running);
    for (auto& behaviour : running) {
        MonoBehaviour* target = behaviour.TryGet();
        // An earlier hook in this loop may have destroyed or disabled a behaviour from the
        // snapshot, so each is tested again just before its call.
        if (target && target->isActiveAndEnabled())
            CallHook(target, "OnTransformParentChanged", [target] { target->OnTransformParentChanged(); });
    }
}

// Reaches the parent's own components and not its subtree, unlike NotifyParentChanged.
void Lifecycle::NotifyChildrenChanged(SceneObject* parent) {
    if (!parent->m_ActiveInHierarchy) return;
    BusyScope busy(parent);
    // By index: a hook may add components.
    for (size_t i = 0; i < parent->m_Components.size(); ++i) {
        MonoBehaviour* target = AsMono(parent->m_Components[i].get());
        if (target && target->m_Running)
            CallHook(target, "OnTransformChildrenChanged", [target] { target->OnTransformChildrenChanged(); });
    }
}

// Lists an object's behaviours before those of its children. An inactive object ends the descent,
// as nothing below it can be active.
void Lifecycle::CollectRunning(SceneObject* object, std::vector<Ref<MonoBehaviour>>& out) {
    if (!object->m_ActiveInHierarchy) return;
    for (auto& component : object->m_Components)
        if (MonoBehaviour* mono = AsMono(component.get()); mono && mono->m_Running)
            out.push_back(Ref<MonoBehaviour>::FromHandle(mono->HandleBlock(), mono));
    for (auto& child : object->m_Children) CollectRunning(child.get(), out);
}

void Lifecycle::CollectRunningInScenes(std::vector<Ref<MonoBehaviour>>& out) {
    for (const auto& scene : Scenes::All())
        for (const auto& root : scene->roots) CollectRunning(root.get(), out);
}

// ---- destruction ----

bool Lifecycle::MayDestroy(const Object* object) {
    // Refuses the Transform its owner currently uses. One without an owner, or one that is no
    // longer the owner's Transform, may be destroyed.
    if (auto* component = dynamic_cast<const Component*>(object);
        component && component->kind() == ComponentKind::Transform && component->Owner() &&
        component->Owner()->RawTransform() == component) {
        Debug::LogError("Destroying the Transform of scene object '" + component->Owner()->name() +
                        "' is not allowed; destroy the scene object instead");
        return false;
    }
    return true;
}

// Looks downwards because destroying an object frees its whole subtree: a hook running on a
// grandchild must hold back the destruction of the grandparent.
bool Lifecycle::IsSubtreeBusy(const SceneObject* object) noexcept {
    if (object->m_Busy > 0) return true;
    for (const auto& child : object->m_Children)
        if (IsSubtreeBusy(child.get())) return true;
    return false;
}

void Lifecycle::DestroyImmediate(Object* object) {
    bool busy = false;
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        if (sceneObject->m_Destroying) return;
        busy = IsSubtreeBusy(sceneObject);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        if (component->m_Destroying) return;
        // The mark is per object, so a hook of one component also holds back its neighbours;
        // erasing one would shift m_Components under a walk by index.
        busy = component->m_Owner && component->m_Owner->m_Busy > 0;
    }
    if (busy) {
        Debug::LogError("DestroyImmediate of " + object->ToString() +
                        " while it is running its own callbacks; it is destroyed at the end of the frame instead");
        Object::Destroy(Ref<Object>(object));
        return;
    }
    DestroyNow(object);
}

// Makes no busy check, so the caller must know that no hook of the object is still running.
// Objects that are neither scene objects nor components are released through the registry.
void Lifecycle::DestroyNow(Object* object) {
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        DestroySceneObject(sceneObject);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        DestroyComponent(component);
    } else {
        ObjectRegistry::Release(object);
    }
}

// Components are flagged along with their objects. That makes RefreshRunning turn them off, and
// makes DestroyComponent return at once for them.
void Lifecycle::MarkDestroying(SceneObject* object) noexcept {
    object->m_Destroying = true;
    for (auto& component : object->m_Components) component->m_Destroying = true;
    for (auto& child : object->m_Children) MarkDestroying(child.get());
}

// Runs from parent to children. A behaviour that was never awoken gets no OnDestroy, so the hook
// pairs with Awake.
void Lifecycle::CallOnDestroy(SceneObject* object) {
    BusyScope busy(object);
    for (size_t i = 0; i < object->m_Components.size(); ++i) {
        MonoBehaviour* mono = AsMono(object->m_Components[i].get());
        if (mono && mono->m_Awoken) CallHook(mono, "OnDestroy", [mono] { mono->OnDestroy(); });
    }
    for (size_t i = 0; i < object->m_Children.size(); ++i) CallOnDestroy(object->m_Children[i].get());
}

// Calls no hooks. FrameLists holds raw pointers, so each behaviour has to leave it here, before
// its memory is freed. Children go before their parent.
void Lifecycle::Kill(SceneObject* object) noexcept {
    for (auto& child : object->m_Children) Kill(child.get());
    for (auto& component : object->m_Components) {
        if (MonoBehaviour* mono = AsMono(component.get())) {
            RoutineScheduler::StopAll(mono);
            FrameLists::Leave(mono);
        }
        component->MarkDestroyed();
    }
    object->MarkDestroyed();
}

void Lifecycle::DestroySceneObject(SceneObject* object) {
    if (object->m_Destroying) return;
    // Marked first: during the hooks below nothing can be added to, moved
    // out of or reactivated in the dying subtree, so the walks stay valid.
    MarkDestroying(object);
    {
        BusyScope busy(object);
        // Components are flagged as destroying, so RefreshRunning turns
        // every running behaviour off even if the object stays active.
        if (object->m_ActiveInHierarchy) {
            // OnDisable runs here for the whole subtree, ahead of the first OnDestroy.
            RefreshActive(object);
        }
        CallOnDestroy(object);
    }
    // Kept as a handle because the parent is looked at again after the subtree and its components
    // have been freed.
    Ref<SceneObject> parent = object->m_Parent ? Ref<SceneObject>(object->m_Parent) : Ref<SceneObject>();
    // The order matters: Detach takes the object out of its parent's list, Kill marks the subtree
    // while its memory is still valid, and reset then frees it. The parent's hooks below no longer
    // find the child.
    std::unique_ptr<SceneObject> owned = Detach(object);
    Kill(object);
    owned.reset();
    if (SceneObject* left = parent.TryGet(); left && !left->m_Destroying) NotifyChildrenChanged(left);
}

// Follows the same order as for a whole object: OnDisable, routines stopped, OnDestroy, then
// removal from the owner and freeing.
void Lifecycle::DestroyComponent(Component* component) {
    if (component->m_Destroying) return;
    SceneObject* owner = component->m_Owner;
    // Without an owner there is no list here to take it from, so the component is marked but not
    // freed.
    if (!owner) {
        component->MarkDestroyed();
        return;
    }
    if (owner->m_Destroying) return;
    if (component->kind() == ComponentKind::Transform && owner->m_Transform == component) return;
    component->m_Destroying = true;
    {
        BusyScope busy(owner);
        // With m_Destroying set the wanted state comes out as false, so a running behaviour gets
        // its OnDisable here.
        if (IsBehaviour(component)) RefreshRunning(static_cast<Behaviour*>(component));
        if (MonoBehaviour* mono = AsMono(component)) {
            RoutineScheduler::StopAll(mono);
            if (mono->m_Awoken) CallHook(mono, "OnDestroy", [mono] { mono->OnDestroy(); });
            // A behaviour that was running has already left through RefreshRunning. Leaving again
            // does nothing, because its indexes are then -1.
            FrameLists::Leave(mono);
        }
    }
    auto& list = owner->m_Components;
    // Searched after the hooks, since they may have added components and changed the list.
    auto it = std::find_if(list.begin(), list.end(),
                           [component](const std::unique_ptr<Component>& entry) { return entry.get() == component; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    ++owner->m_ComponentsVersion;
    owned->MarkDestroyed();
}

// Frees a tree without OnDisable or OnDestroy. The caller must already hold it outside any parent
// or scene list, as nothing here detaches it.
void Lifecycle::FreeSilently(std::unique_ptr<SceneObject> object) {
    if (!object) return;
    object->m_Destroying = true;
    Kill(object.get());
    object.reset();
}

// ---- instantiate ----

namespace {

// Checks the whole tree before anything is copied, so a refusal leaves no half-built copy, and
// CopyTree can use each component's type without a null test.
void CheckCopyable(const SceneObject* object) {
    for (size_t i = 0; i < object->GetComponentCount(); ++i) {
        const Component* component = object->RawComponent(i);
        const ComponentType* type = component->componentType();
        if (!type || !type->CanClone())
            throw System::NotSupportedException("Instantiate can't copy component " + component->GetTypeName() +
                                                " of scene object '" + object->name() +
                                                "': the class has no copy constructor");
    }
    for (size_t i = 0; i < object->RawChildCount(); ++i) CheckCopyable(object->RawChild(i));
}

void CollectComponents(SceneObject* object, std::vector<Ref<Component>>& out) {
    for (size_t i = 0; i < object->GetComponentCount(); ++i) out.emplace_back(object->RawComponent(i));
    for (size_t i = 0; i < object->RawChildCount(); ++i) CollectComponents(object->RawChild(i), out);
}

} // namespace

// Builds a copy outside any scene, with components and children in their original order. Each
// original's instance ID is entered in `remap` with its copy, which later lets references inside
// the tree be pointed at the copies.
std::unique_ptr<SceneObject> Lifecycle::CopyTree(const SceneObject* original, ObjectRemap& remap) {
    std::unique_ptr<SceneObject> copy(new SceneObject(original->name()));
    copy->m_Tag = original->m_Tag;
    copy->m_Layer = original->m_Layer;
    copy->m_ActiveSelf = original->m_ActiveSelf;
    remap.Add(original->GetInstanceID(), copy.get());
    for (const auto& component : original->m_Components) {
        const ComponentType* type = component->m_Type;
        std::unique_ptr<Component> clone = type->Clone(*component);
        remap.Add(component->GetInstanceID(), clone.get());
        Attach(copy.get(), std::move(clone), *type, false);
    }
    for (const auto& child : original->m_Children) {
        std::unique_ptr<SceneObject> childCopy = CopyTree(child.get(), remap);
        SceneObject* raw = childCopy.get();
        // Linked by hand, as the copy has no scene yet; the later AttachChild or AttachRoot on the
        // top object sets the scene for the whole tree.
        raw->m_Parent = copy.get();
        copy->m_Children.push_back(std::move(childCopy));
    }
    return copy;
}

// Works in a fixed order: check, copy, place, remap references, activate, notify. Hooks don't run
// until the copy is in its final place and its references are remapped.
Object* Lifecycle::Instantiate(Object* original, Transform* parent, bool worldPositionStays) {
    if (!original) throw System::ArgumentException("The object to instantiate is null or destroyed");
    if (auto* asset = dynamic_cast<const IInstantiableAsset*>(original))
        return asset->InstantiateAsset(parent, worldPositionStays);
    SceneObject* source = dynamic_cast<SceneObject*>(original);
    Component* sourceComponent = nullptr;
    if (!source) {
        sourceComponent = dynamic_cast<Component*>(original);
        // For a component the whole owning object is copied, and the matching component of the
        // copy is returned. A component without an owner leaves `source` null and is refused
        // below.
        if (sourceComponent) source = sourceComponent->m_Owner;
    }
    if (!source)
        throw System::NotSupportedException("Instantiate copies scene objects and components, not " +
                                            original->ToString());
    // This refusal logs and returns null, while a null original or one that can't be copied
    // throws.
    if (parent && (!parent->Owner() || parent->Owner()->m_Destroying)) {
        Debug::LogError("Instantiate of '" + source->name() + "' under a parent that is being destroyed was refused");
        return nullptr;
    }
    CheckCopyable(source);

    ObjectRemap remap;
    std::unique_ptr<SceneObject> copy = CopyTree(source, remap);
    copy->set_name(source->name() + "(Clone)");
    remap.Seal();
    SceneObject* root = copy.get();

    const Vector3 worldPosition = source->m_Transform->position();
    const Quaternion worldRotation = source->m_Transform->rotation();
    if (parent) {
        AttachChild(parent->Owner(), std::move(copy), parent->Owner()->m_Children.size());
        if (worldPositionStays) {
            const Vector3 lossy = source->m_Transform->lossyScale();
            // Sets the copy to the source's world pose, since the same local values would give
            // another place under a different parent.
            root->m_Transform->SetPositionAndRotation(worldPosition, worldRotation);
            const Vector3 parentLossy = parent->lossyScale();
            // The local scale is the wanted world scale divided by the parent's: 6 under a parent
            // of 2 gives 3. Where the parent's scale is 0, the copy keeps its local value.
            auto divide = [](float value, float by, float fallback) { return by != 0.0f ? value / by : fallback; };
            const Vector3 local = root->m_Transform->localScale();
            root->m_Transform->set_localScale(
                {divide(lossy.x, parentLossy.x, local.x), divide(lossy.y, parentLossy.y, local.y),
                 divide(lossy.z, parentLossy.z, local.z)});
        }
    } else {
        AttachRoot(Scenes::CreationTarget(), std::move(copy), Scenes::CreationTarget()->roots.size());
        // The source may itself be a child, so its world pose is carried over to the new root. The
        // scale isn't adjusted here.
        root->m_Transform->SetPositionAndRotation(worldPosition, worldRotation);
    }

    // Handles, not pointers, from here on: the hooks below may destroy copies.
    Ref<Object> result(sourceComponent ? remap.Find(sourceComponent->GetInstanceID()) : static_cast<Object*>(root));
    Ref<SceneObject> rootRef(root);
    std::vector<Ref<Component>> copies;
    CollectComponents(root, copies);
    for (auto& ref : copies) {
        Component* component = ref.TryGet();
        if (!component) continue;
        try {
            // Done for all copies before the first Awake, so no hook sees a sibling whose
            // references haven't been through this step. A component that throws is logged and the
            // rest still get their turn.
            component->RemapReferences(remap);
        } catch (...) {
            LogHookException(std::current_exception(), component, "RemapReferences");
        }
    }
    // The first point where Awake and OnEnable can run on the copies, an object's components
    // before its children.
    if (SceneObject* alive = rootRef.TryGet()) RefreshActive(alive);
    if (parent && parent->Owner()) NotifyChildrenChanged(parent->Owner());
    // Null when one of the hooks destroyed the copy.
    return result.TryGet();
}

} // namespace KilnEngine::detail
