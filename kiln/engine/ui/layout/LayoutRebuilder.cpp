/*
 * Collects requests to lay out a rect again into one queued rebuild per layout root, then runs the
 * horizontal and vertical passes over that root's subtree. Marking a rect climbs to its root and
 * registers a rebuilder with CanvasUpdateRegistry, which later drives Rebuild and LayoutComplete.
 * The queue and the pool are shared by the whole process and own the rebuilders, while the
 * registry gets raw pointers, so a rebuilder must be finished or unregistered before it is
 * deleted. Nothing here locks, so calls must not overlap between threads.
 */
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace KilnEngine::UI {

namespace {

struct RebuilderState {
    // Queued rebuilders, one per root; a finished one goes to the pool.
    std::vector<std::unique_ptr<LayoutRebuilder>> queued;
    std::vector<std::unique_ptr<LayoutRebuilder>> pool;
};

RebuilderState& State() {
    // Never deleted, so the state stays usable while other static objects are torn down at exit.
    static auto* s_State = new RebuilderState();
    return *s_State;
}

bool Running(const Component* component) {
    const auto* behaviour = ComponentCast<const Behaviour>(component);
    return !behaviour || behaviour->isActiveAndEnabled();
}

RectTransform* RectOf(const SceneObject* object) {
    return object ? ComponentCast<RectTransform>(object->RawTransform()) : nullptr;
}

// Most UI objects have no layout controller at all: their RectTransform
// remembers that, so marking a graphic's layout does not visit each of its
// components every time.
bool HasNoControllers(const SceneObject* object) {
    const RectTransform* rect = RectOf(object);
    // There is no rect to keep the memo in; false only means not known, and HasRunning then scans
    // the components itself.
    if (!rect) return false;
    RectTransform::LayoutControllerMemo& memo = rect->layoutControllerMemo();
    if (memo.known && memo.version == object->componentsVersion()) return memo.none;
    memo.none = true;
    // Disabled controllers count as well, so the memo doesn't rest on enabled state; HasRunning
    // checks that afresh on each call.
    for (size_t i = 0; i < object->GetComponentCount() && memo.none; ++i)
        if (ComponentCast<ILayoutController>(object->RawComponent(i))) memo.none = false;
    memo.version = object->componentsVersion();
    memo.known = true;
    return memo.none;
}

template <class T>
bool HasRunning(const SceneObject* object) {
    // For a type that isn't a controller, the early return below could answer false although a
    // running one is there.
    static_assert(std::is_base_of_v<ILayoutController, T>, "the memo knows controllers only");
    if (!object || HasNoControllers(object)) return false;
    for (size_t i = 0; i < object->GetComponentCount(); ++i) {
        Component* component = object->RawComponent(i);
        if (ComponentCast<T>(component) && Running(component)) return true;
    }
    return false;
}

// Inputs: children first, so parents read sizes their children computed.
template <class Call>
void Calculate(SceneObject* node, Call call) {
    if (!RectOf(node)) return;
    bool any = false;
    for (size_t i = 0; i < node->GetComponentCount() && !any; ++i) {
        Component* component = node->RawComponent(i);
        // A layout group keeps the walk going even when disabled, while another element must be
        // running. A node with neither cuts off its whole branch.
        any = (ComponentCast<ILayoutElement>(component) && Running(component)) ||
              ComponentCast<ILayoutGroup>(component);
    }
    if (!any) return;
    for (size_t i = 0; i < node->RawChildCount(); ++i) Calculate(node->RawChild(i), call);
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        Component* component = node->RawComponent(i);
        if (auto* element = ComponentCast<ILayoutElement>(component); element && Running(component)) call(*element);
    }
}

// Settings: parents first, so children are laid out in their final parents.
template <class Call>
void Control(SceneObject* node, Call call) {
    if (!RectOf(node) || !HasRunning<ILayoutController>(node)) return;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            Component* component = node->RawComponent(i);
            auto* controller = ComponentCast<ILayoutController>(component);
            if (!controller || !Running(component)) continue;
            const bool self = ComponentCast<ILayoutSelfController>(component) != nullptr;
            // This holds for self controllers in pass 0 and for the others in pass 1, so each
            // running controller is called once.
            if (self == (pass == 0)) call(*controller);
        }
    }
    for (size_t i = 0; i < node->RawChildCount(); ++i) Control(node->RawChild(i), call);
}

void RunLayout(RectTransform& root) {
    SceneObject* node = root.Owner();
    if (!node) return;
    // Widths are settled before the vertical inputs are calculated, because a height can depend on
    // the width, as with wrapped text.
    Calculate(node, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    Control(node, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    Calculate(node, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    Control(node, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

} // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* start) {
    if (!start || !start->Owner() || start->Owner()->IsBeingDestroyed()) return;
    SceneObject* root = start->Owner();
    // The chain must be unbroken: when C lies in B and B in A, both with groups, marking C gives
    // A, but if B's group is disabled the climb ends at C.
    while (root->RawParent() && RectOf(root->RawParent()) && HasRunning<ILayoutGroup>(root->RawParent()))
        root = root->RawParent();
    if (root == start->Owner() && !HasRunning<ILayoutController>(root)) return;

    RebuilderState& state = State();
    // Rebuilders the registry dropped (their root died) go back to the pool.
    for (auto it = state.queued.begin(); it != state.queued.end();) {
        if (CanvasUpdateRegistry::IsQueuedForLayout(it->get())) {
            ++it;
            continue;
        }
        (*it)->m_Root = nullptr;
        state.pool.push_back(std::move(*it));
        it = state.queued.erase(it);
    }
    // This check follows the sweep because a rebuilder the registry has dropped could still match
    // the root, and the new request would be lost.
    for (const auto& queued : state.queued)
        if (queued->m_Root.TryGet() == RectOf(root)) return;
    std::unique_ptr<LayoutRebuilder> rebuilder;
    if (!state.pool.empty()) {
        rebuilder = std::move(state.pool.back());
        state.pool.pop_back();
    } else {
        rebuilder = std::make_unique<LayoutRebuilder>();
    }
    rebuilder->m_Root = Ref<RectTransform>(RectOf(root));
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder.get())) {
        rebuilder->m_Root = nullptr;
        state.pool.push_back(std::move(rebuilder));
        return;
    }
    state.queued.push_back(std::move(rebuilder));
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
    // Starts at the given rect without climbing to a layout root, and leaves a queued rebuild in
    // place.
    if (RectTransform* root = rect.TryGet()) RunLayout(*root);
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing) {
    if (executing != CanvasUpdate::Layout) return;
    if (RectTransform* root = m_Root.TryGet()) RunLayout(*root);
}

void LayoutRebuilder::LayoutComplete() {
    RebuilderState& state = State();
    for (auto it = state.queued.begin(); it != state.queued.end(); ++it) {
        if (it->get() != this) continue;
        // Ownership moves out first, since erasing the entry would otherwise delete this object
        // while its method runs.
        std::unique_ptr<LayoutRebuilder> done = std::move(*it);
        state.queued.erase(it);
        done->m_Root = nullptr;
        state.pool.push_back(std::move(done));
        return;
    }
}

bool LayoutRebuilder::IsDestroyed() const { return !m_Root; }

Ref<Transform> LayoutRebuilder::transform() const { return m_Root; }

void LayoutRebuilder::ResetForTests() {
    RebuilderState& state = State();
    // The registry's raw pointers must go before the clear below deletes the rebuilders.
    for (auto& queued : state.queued) CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(queued.get());
    state.queued.clear();
    state.pool.clear();
}

} // namespace KilnEngine::UI
