/*
 * Gives objects their id and handle, queues destroys for the end of the frame and owns the assets.
 * Refs reach an object through its handle, so clearing the handle's pointer turns them null, while
 * the epitaph text stays behind for the error message. Destroy puts a Ref in the pending or the
 * delayed queue; ProcessDestroys moves due delayed entries to pending and passes targets that are
 * still alive to Lifecycle. The queues and the asset map have no lock, so calls must not overlap
 * across threads.
 */
#include "kiln/engine/Object.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/ObjectRegistry.h"
#include "kiln/engine/detail/SceneData.h"
#include "kiln/engine/detail/TypeName.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

namespace KilnEngine {

namespace {

// Ids count up for the whole process and are never handed out twice.
std::atomic<int64_t> g_NextInstanceId{1};

// OnDestroy hooks may ask for more destroys; these are handled in the same
// end-of-frame pass, up to this many rounds (the rest waits a frame).
constexpr int kMaxDestroyRounds = 16;

// due is on the clock of TimeDriver::FrameTime(): at frame time 10.0, a delay of 2.5 gives 12.5.
struct DelayedDestroy {
    Ref<Object> object;
    double due;
};

// assets owns its objects, keyed by instance id. The queues hold Refs, so an object that dies by
// another route while queued reads as null when its turn comes.
struct Registry {
    std::unordered_map<int64_t, std::unique_ptr<Object>> assets;
    std::vector<Ref<Object>> pending;
    std::vector<Ref<Object>> working;
    std::vector<DelayedDestroy> delayed;
};

Registry& GetRegistry() {
    static Registry* registry = new Registry(); // never destroyed, like the scene state
    return *registry;
}

} // namespace

// ---- Object ----

Object::Object() : Object(std::string{}) {}

Object::Object(std::string name)
    : m_Name(std::move(name)),
      m_InstanceId(g_NextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_Handle(new detail::ObjectHandle(this, m_InstanceId)) {}

Object::Object(const Object& other) : Object(other.m_Name) {}

// In a destructor the virtual GetTypeName() and name() resolve to Object's own versions. The
// engine therefore marks an object before freeing it, while the real type can still be recorded.
// The handle is released rather than deleted, since Refs may still point at it.
Object::~Object() {
    MarkDestroyed();
    m_Handle->Release();
}

void Object::MarkDestroyed() noexcept {
    // The first call wins; a second one, from the destructor, would overwrite the epitaph with the
    // base type.
    if (!m_Handle->object) return;
    try {
        m_Handle->epitaph = "type '" + GetTypeName() + "' named '" + name() + "'";
    } catch (...) {
        // Out of memory while dying: the message just gets shorter.
    }
    m_Handle->object = nullptr;
}

std::string Object::ToString() const { return name() + " (" + GetTypeName() + ")"; }

std::string Object::GetTypeName() const { return detail::ReadableTypeName(typeid(*this)); }

// Looks at the pending queue only: an object still waiting out a delay doesn't count, nor does one
// that the current round has moved to working.
bool detail::IsDestroyPending(const Object* object) noexcept {
    if (!object) return false;
    for (const Ref<Object>& pending : GetRegistry().pending)
        if (pending.TryGet() == object) return true;
    return false;
}

void Object::Destroy(const Ref<Object>& object, float delaySeconds) {
    Object* target = object.TryGet();
    if (!target || !detail::Lifecycle::MayDestroy(target)) return;
    auto& registry = GetRegistry();
    // Zero, negative, infinite and NaN delays take the else branch and mean the end of the frame.
    if (delaySeconds > 0.0f && std::isfinite(delaySeconds)) {
        registry.delayed.push_back({object, detail::TimeDriver::FrameTime() + delaySeconds});
    } else {
        registry.pending.push_back(object);
    }
}

void Object::DestroyImmediate(const Ref<Object>& object) {
    Object* target = object.TryGet();
    if (!target || !detail::Lifecycle::MayDestroy(target)) return;
    detail::Lifecycle::DestroyImmediate(target);
}

// ---- handles ----

namespace detail {

ObjectHandle* HandleBlockOf(const Object* object) noexcept { return object->HandleBlock(); }

void ThrowDeadReference(const ObjectHandle* handle) {
    if (!handle) throw System::NullReferenceException("Object reference not set to an instance of an object");
    throw System::NullReferenceException("The object of " + handle->epitaph +
                                         " has been destroyed but you are still trying to access it");
}

void RegisterAsset(std::unique_ptr<Object> asset) {
    if (!asset) throw System::ArgumentNullException("asset");
    const int64_t id = asset->GetInstanceID();
    GetRegistry().assets.emplace(id, std::move(asset));
}

Object* InstantiateObject(Object* original, Transform* parent, bool worldPositionStays) {
    return Lifecycle::Instantiate(original, parent, worldPositionStays);
}

// ---- registry ----

void ObjectRegistry::Release(Object* object) noexcept {
    auto& assets = GetRegistry().assets;
    auto it = assets.find(object->GetInstanceID());
    if (it == assets.end()) {
        object->MarkDestroyed();
        return;
    }
    // Taken out of the map before it dies, so a destructor that reaches back into the registry
    // finds the map without this entry. The object is freed when owned leaves scope.
    std::unique_ptr<Object> owned = std::move(it->second);
    assets.erase(it);
    owned->MarkDestroyed();
}

size_t ObjectRegistry::AssetCount() noexcept { return GetRegistry().assets.size(); }

void ObjectRegistry::ProcessDestroys() {
    auto& registry = GetRegistry();
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        if (!registry.delayed.empty()) {
            // The tolerance keeps an entry from slipping a frame when rounding puts the frame time
            // just below due.
            const double now = TimeDriver::FrameTime() + TimeDriver::kTimeTolerance;
            // Compacts in place: with A, B, C queued and only B due, A stays at 0, C moves from 2
            // to 1 and resize(2) drops the tail.
            size_t kept = 0;
            for (size_t i = 0; i < registry.delayed.size(); ++i) {
                if (registry.delayed[i].due <= now) {
                    registry.pending.push_back(std::move(registry.delayed[i].object));
                } else {
                    if (kept != i) registry.delayed[kept] = std::move(registry.delayed[i]);
                    ++kept;
                }
            }
            registry.delayed.resize(kept);
        }
        if (registry.pending.empty()) return;
        // The swap gives the loop a list that nobody appends to. A Destroy called from an
        // OnDestroy hook lands in pending for the next round instead of invalidating this
        // iteration.
        registry.working.swap(registry.pending);
        for (auto& object : registry.working)
            if (Object* target = object.TryGet()) Lifecycle::DestroyNow(target);
        registry.working.clear();
    }
}

size_t ObjectRegistry::PendingDestroyCount() noexcept {
    return GetRegistry().pending.size() + GetRegistry().delayed.size();
}

void ObjectRegistry::DestroyAllAssets() {
    auto& assets = GetRegistry().assets;
    while (!assets.empty()) Release(assets.begin()->second.get());
}

void ObjectRegistry::Reset() noexcept {
    auto& registry = GetRegistry();
    registry.pending.clear();
    registry.working.clear();
    registry.delayed.clear();
    // Moved out first: an asset's destructor may drop handles to other assets.
    auto assets = std::move(registry.assets);
    registry.assets.clear();
    // Marks them all before freeing one, so a destructor that follows a Ref to another asset sees
    // null, not freed memory.
    for (auto& [id, asset] : assets) asset->MarkDestroyed();
    assets.clear();
}

// ---- loaded objects ----

namespace {

// Visits the node, its components, then its children. False means the visitor stopped, and each
// level passes it up to end the whole walk.
bool VisitTree(SceneObject* node, bool includeInactive, ObjectVisitor visit, void* context) {
    if (!includeInactive && !node->activeInHierarchy()) return true;
    if (!visit(node, context)) return false;
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        Component* component = node->RawComponent(i);
        // Plain components and Transforms have no enabled flag to test, so they must be ruled out
        // before the cast to Behaviour.
        if (!includeInactive && component->kind() != ComponentKind::Plain &&
            component->kind() != ComponentKind::Transform &&
            !static_cast<Behaviour*>(component)->enabled())
            continue;
        if (!visit(component, context)) return false;
    }
    for (size_t i = 0; i < node->RawChildCount(); ++i)
        if (!VisitTree(node->RawChild(i), includeInactive, visit, context)) return false;
    return true;
}

} // namespace

// The visitor must not create or release assets, as that could invalidate the map iterator. Assets
// come in no defined order.
void VisitLoadedObjects(bool includeInactive, ObjectVisitor visit, void* context) {
    for (const auto& scene : Scenes::All())
        for (const auto& root : scene->roots)
            if (!VisitTree(root.get(), includeInactive, visit, context)) return;
    for (const auto& [id, asset] : GetRegistry().assets)
        if (!visit(asset.get(), context)) return;
}

} // namespace detail
} // namespace KilnEngine
