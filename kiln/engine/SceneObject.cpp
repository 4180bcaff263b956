/*
 * Creates scene objects and answers component and hierarchy queries on them. Calls that change
 * something check their preconditions here and leave the structural work to Lifecycle, while the
 * queries just walk the component and child lists. Scene-wide searches go through Scenes::All, so
 * they follow load order and reach the persistent scene last. Results are handed out as Ref, which
 * reads as null once the object is destroyed; the raw pointers used during a walk must not be
 * kept.
 */
#include "kiln/engine/SceneObject.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/SceneData.h"

#include <vector>

namespace KilnEngine {

using detail::Lifecycle;

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() = default;

Ref<SceneObject> SceneObject::Create(std::string name) {
    SceneObject* object = Lifecycle::NewRoot(std::move(name), detail::Scenes::CreationTarget());
    // A new object has m_ActiveSelf true but m_ActiveInHierarchy false; this step brings the
    // second in line with the first.
    Lifecycle::RefreshActive(object);
    return Ref<SceneObject>(object);
}

void SceneObject::SetActive(bool value) {
    // Tested before m_Destroying, so a call that changes nothing stays silent even during
    // destruction.
    if (m_ActiveSelf == value) return;
    if (m_Destroying) {
        Debug::LogError("SetActive on scene object '" + name() + "' while it is being destroyed was ignored");
        return;
    }
    // Stored before the refresh, which works out activeInHierarchy from this switch and the
    // ancestors.
    m_ActiveSelf = value;
    Lifecycle::RefreshActive(this);
}

// Accepts 0 to 31. Values such as -1 or 32 throw before the assignment, so the old layer stays.
void SceneObject::set_layer(int value) {
    if (value < 0 || value >= kLayerCount)
        throw System::ArgumentOutOfRangeException("Layer " + std::to_string(value) + " of scene object '" + name() +
                                                  "' must be in 0.." + std::to_string(kLayerCount - 1));
    m_Layer = value;
}

void SceneObject::set_tag(std::string value) { m_Tag = value.empty() ? std::string(kUntagged) : std::move(value); }

Ref<Transform> SceneObject::transform() const {
    return Ref<Transform>::FromHandle(m_Transform->HandleBlock(), m_Transform);
}

// An object that is in no scene gives handle 0, which Scenes::Find resolves to null.
Scene SceneObject::scene() const { return Scene(m_Scene ? m_Scene->handle : 0); }

std::string SceneObject::GetTypeName() const { return "KilnEngine.SceneObject"; }

// ---- components ----

bool SceneObject::CanAdd(const ComponentType& type) const {
    if (m_Destroying) {
        Debug::LogError("Can't add component " + type.name() + " to scene object '" + name() +
                        "' while it is being destroyed");
        return false;
    }
    if (type.isTransform()) {
        // True just when the object still has the plain Transform and a different Transform type
        // is asked for. A RectTransform may thus replace a Transform, but a second plain
        // Transform, or any Transform type once a RectTransform is in place, is refused.
        const bool replaceable = m_Transform && m_Transform->componentType() == &TypeOf<Transform>() &&
                                 &type != &TypeOf<Transform>();
        if (!replaceable) {
            Debug::LogError("Can't add component " + type.name() + " to scene object '" + name() +
                            "': it already has a " + m_Transform->GetTypeName());
            return false;
        }
    }
    return true;
}

// Takes ownership of the component. Callers must have passed CanAdd first, as nothing is checked
// here.
Ref<Component> SceneObject::AddComponentOfType(std::unique_ptr<Component> component, const ComponentType& type) {
    return Lifecycle::Attach(this, std::move(component), type, true);
}

Ref<Component> SceneObject::AddComponent(const ComponentType& type) {
    if (!type.CanCreate()) {
        Debug::LogError("Can't add component " + type.name() + " to scene object '" + name() +
                        "': the type has no factory");
        return {};
    }
    // Checked before the factory runs, so a refused add doesn't construct a component.
    if (!CanAdd(type)) return {};
    std::unique_ptr<Component> component = type.Create();
    // Guards against a factory that makes something else than its type promises; the component is
    // then freed on return without having been attached.
    if (!type.isInstance(component.get())) {
        Debug::LogError("The factory of component type " + type.name() + " made a component of another type");
        return {};
    }
    return AddComponentOfType(std::move(component), type);
}

// The first match in component order wins. As the Transform is component 0, asking for the
// Component base type yields the Transform.
Ref<Component> SceneObject::GetComponent(const ComponentType& type) const {
    for (const auto& component : m_Components)
        if (type.isInstance(component.get())) return Ref<Component>::FromHandle(component->HandleBlock(), component.get());
    return {};
}

void SceneObject::GetComponents(const ComponentType& type, std::vector<Ref<Component>>& out) const {
    out.clear();
    for (const auto& component : m_Components)
        if (type.isInstance(component.get()))
            out.push_back(Ref<Component>::FromHandle(component->HandleBlock(), component.get()));
}

namespace {

// Goes depth-first, so a match deep under the first child comes before one on the second child
// itself. Returning at an inactive node skips its whole subtree, which is right because its
// descendants can't be active in hierarchy either.
Ref<Component> FirstOfTypeInChildren(const SceneObject* node, const ComponentType& type, bool includeInactive) {
    if (!includeInactive && !node->activeInHierarchy()) return {};
    if (Ref<Component> found = node->GetComponent(type)) return found;
    for (size_t i = 0; i < node->RawChildCount(); ++i)
        if (Ref<Component> found = FirstOfTypeInChildren(node->RawChild(i), type, includeInactive)) return found;
    return {};
}

} // namespace

Ref<Component> SceneObject::GetComponentInChildren(const ComponentType& type, bool includeInactive) const {
    return FirstOfTypeInChildren(this, type, includeInactive);
}

Ref<Component> SceneObject::GetComponentInParent(const ComponentType& type, bool includeInactive) const {
    for (const SceneObject* node = this; node; node = node->m_Parent) {
        // Moves on instead of stopping, because an ancestor of an inactive object may still be
        // active.
        if (!includeInactive && !node->m_ActiveInHierarchy) continue;
        if (Ref<Component> found = node->GetComponent(type)) return found;
    }
    return {};
}

// ---- finding ----

namespace {

// Drops empty pieces: "/a//b/" gives "a" and "b", and "/" gives nothing. The parts are views into
// the path, so its text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        // At the last piece slash is path.size(), so start ends up one past it and the loop stops.
        start = slash + 1;
    }
    return parts;
}

// Tests a node before its children and stops at the first hit. The match object is passed down as
// the same instance, not forwarded, since every level uses it again.
template <class Match>
SceneObject* FirstActive(SceneObject* node, Match&& match) {
    if (!node->activeInHierarchy()) return nullptr;
    if (match(node)) return node;
    for (size_t i = 0; i < node->RawChildCount(); ++i)
        if (SceneObject* found = FirstActive(node->RawChild(i), match)) return found;
    return nullptr;
}

// Walks the live scene and child lists, so match must not create, move or destroy objects.
template <class Match>
SceneObject* FirstActiveInScenes(Match&& match) {
    for (const auto& scene : detail::Scenes::All())
        for (const auto& root : scene->roots)
            if (SceneObject* found = FirstActive(root.get(), match)) return found;
    return nullptr;
}

// Has no early exit: the visitor sees every active node of the tree, even after it has found what
// it wants.
template <class Visit>
void EachActive(SceneObject* node, Visit&& visit) {
    if (!node->activeInHierarchy()) return;
    visit(node);
    for (size_t i = 0; i < node->RawChildCount(); ++i) EachActive(node->RawChild(i), visit);
}

// Follows parts[1..] through active children.
SceneObject* FollowActive(SceneObject* start, const std::vector<std::string_view>& parts) {
    // The caller has already matched parts[0] against start, so a path with one part returns start
    // itself.
    SceneObject* node = start;
    for (size_t p = 1; p < parts.size() && node; ++p) {
        SceneObject* next = nullptr;
        // Takes the first active child with the name and doesn't go back. If an "a" has two
        // children "b" and just the second holds "c", "a/b/c" is not found from that "a".
        for (size_t i = 0; i < node->RawChildCount() && !next; ++i) {
            SceneObject* child = node->RawChild(i);
            if (child->activeInHierarchy() && child->name() == parts[p]) next = child;
        }
        node = next;
    }
    return node;
}

} // namespace

Ref<SceneObject> SceneObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') == std::string_view::npos) {
        return Ref<SceneObject>(
            FirstActiveInScenes([nameOrPath](SceneObject* node) { return node->name() == nameOrPath; }));
    }
    // front() is valid here because the name contains at least one '/'.
    const bool rooted = nameOrPath.front() == '/';
    const std::vector<std::string_view> parts = SplitPath(nameOrPath);
    if (parts.empty()) return {};
    SceneObject* result = nullptr;
    auto tryStart = [&](SceneObject* candidate) {
        // The check on result is needed because EachActive keeps visiting after a hit; a later
        // candidate would otherwise overwrite the first one. When FollowActive gives null, the
        // search simply goes on to the next object with that name.
        if (result || candidate->name() != parts.front()) return;
        result = FollowActive(candidate, parts);
    };
    for (const auto& scene : detail::Scenes::All()) {
        for (const auto& root : scene->roots) {
            // A rooted path tries just the scene root itself, while any other path may start at
            // every active object below it too.
            if (rooted) {
                if (root->activeInHierarchy()) tryStart(root.get());
            } else {
                EachActive(root.get(), tryStart);
            }
            if (result) return Ref<SceneObject>(result);
        }
    }
    return {};
}

Ref<SceneObject> SceneObject::FindWithTag(std::string_view tag) {
    return Ref<SceneObject>(FirstActiveInScenes([tag](SceneObject* node) { return node->CompareTag(tag); }));
}

// Results come in scene load order, and within a tree each parent before its children. Objects
// under an inactive one are left out.
void SceneObject::FindSceneObjectsWithTag(std::string_view tag, std::vector<Ref<SceneObject>>& out) {
    out.clear();
    for (const auto& scene : detail::Scenes::All())
        for (const auto& root : scene->roots)
            EachActive(root.get(), [&](SceneObject* node) {
                if (node->CompareTag(tag)) out.emplace_back(node);
            });
}

std::vector<Ref<SceneObject>> SceneObject::FindSceneObjectsWithTag(std::string_view tag) {
    std::vector<Ref<SceneObject>> out;
    FindSceneObjectsWithTag(tag, out);
    return out;
}

} // namespace KilnEngine
