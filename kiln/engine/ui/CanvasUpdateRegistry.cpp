#include "kiln/engine/ui/CanvasUpdateRegistry.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/ClipperRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace KilnEngine::UI {

namespace {

// A queue with places kept in the elements; a dropped element leaves a hole
// that the end of its phase (or the next add) sweeps away.
struct Queue {
    std::vector<ICanvasElement*> items;
    size_t holes = 0;
};

struct RegistryState {
    Queue layout;
    Queue graphic;
    bool layingOut = false;
    bool drawing = false;
    uint64_t sequence = 0;
};

RegistryState& State() {
    static auto* s_State = new RegistryState();
    return *s_State;
}

std::string NameOf(const ICanvasElement* element) {
    if (element->IsDestroyed()) return "(destroyed)";
    const Ref<Transform> transform = element->transform();
    return transform ? "'" + transform->name() + "'" : "(no object)";
}

int Depth(const ICanvasElement* element) {
    const Ref<Transform> transform = element->transform();
    const Transform* raw = transform.TryGet();
    int depth = 0;
    for (const SceneObject* node = raw ? raw->Owner() : nullptr; node; node = node->RawParent()) ++depth;
    return depth;
}

void Rebuild(ICanvasElement* element, CanvasUpdate phase) {
    try {
        element->Rebuild(phase);
    } catch (...) {
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                     "CanvasUpdateRegistry.PerformUpdate " + NameOf(element));
    }
}

template <class Call>
void Safely(ICanvasElement* element, Call&& call) {
    try {
        call();
    } catch (...) {
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                     "CanvasUpdateRegistry.PerformUpdate " + NameOf(element));
    }
}

// Runs the phases over the queue, then the completion, then empties it.
// Elements can't be added meanwhile (refused), only dropped.
template <class Complete>
void RunQueue(Queue& queue, int32_t ICanvasElement::*slot, CanvasUpdate first, CanvasUpdate last, Complete complete) {
    for (int phase = static_cast<int>(first); phase <= static_cast<int>(last); ++phase) {
        for (size_t i = 0; i < queue.items.size(); ++i) {
            ICanvasElement* element = queue.items[i];
            if (element && !element->IsDestroyed()) Rebuild(element, static_cast<CanvasUpdate>(phase));
        }
    }
    for (size_t i = 0; i < queue.items.size(); ++i) {
        ICanvasElement* element = queue.items[i];
        if (element && !element->IsDestroyed()) Safely(element, [&] { complete(element); });
    }
    for (ICanvasElement* element : queue.items)
        if (element) element->*slot = -1;
    queue.items.clear();
    queue.holes = 0;
}

} // namespace

// The queue places are private to the elements; these reach them.
struct CanvasQueueAccess {
    static int32_t ICanvasElement::*LayoutSlot() { return &ICanvasElement::m_LayoutSlot; }
    static int32_t ICanvasElement::*GraphicSlot() { return &ICanvasElement::m_GraphicSlot; }
};

namespace {

bool Add(Queue& queue, ICanvasElement* element, int32_t ICanvasElement::*slot) {
    if (element->*slot >= 0) return false;
    if (queue.holes > 0 && queue.holes * 2 > queue.items.size()) {
        size_t kept = 0;
        for (ICanvasElement* item : queue.items) {
            if (!item) continue;
            item->*slot = static_cast<int32_t>(kept);
            queue.items[kept++] = item;
        }
        queue.items.resize(kept);
        queue.holes = 0;
    }
    element->*slot = static_cast<int32_t>(queue.items.size());
    queue.items.push_back(element);
    return true;
}

void Drop(Queue& queue, ICanvasElement* element, int32_t ICanvasElement::*slot) {
    const int32_t index = element->*slot;
    if (index < 0) return;
    if (static_cast<size_t>(index) < queue.items.size() && queue.items[static_cast<size_t>(index)] == element) {
        queue.items[static_cast<size_t>(index)] = nullptr;
        ++queue.holes;
    }
    element->*slot = -1;
}

} // namespace

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    if (!element) throw System::ArgumentNullException("CanvasUpdateRegistry: element is null");
    RegistryState& state = State();
    if (state.layingOut) {
        if (element->m_LayoutSlot < 0)
            Debug::LogError("CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild> " + NameOf(element) +
                            " asked for a layout rebuild during the layout phase; refused");
        return false;
    }
    if (!Add(state.layout, element, CanvasQueueAccess::LayoutSlot())) return false;
    element->m_LayoutSequence = ++state.sequence;
    return true;
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    if (!element) throw System::ArgumentNullException("CanvasUpdateRegistry: element is null");
    RegistryState& state = State();
    if (state.drawing) {
        if (element->m_GraphicSlot < 0)
            Debug::LogError("CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild> " + NameOf(element) +
                            " asked for a graphic rebuild during the drawing phase; refused");
        return false;
    }
    return Add(state.graphic, element, CanvasQueueAccess::GraphicSlot());
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
    if (!element) return;
    RegistryState& state = State();
    Drop(state.layout, element, CanvasQueueAccess::LayoutSlot());
    Drop(state.graphic, element, CanvasQueueAccess::GraphicSlot());
}

bool CanvasUpdateRegistry::IsRebuildingLayout() noexcept { return State().layingOut; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() noexcept { return State().drawing; }

void CanvasUpdateRegistry::PerformUpdate() {
    RegistryState& state = State();
    if (state.layingOut || state.drawing) {
        Debug::LogError("CanvasUpdateRegistry.PerformUpdate> called from inside the canvas update; ignored");
        return;
    }
    if (!state.layout.items.empty()) {
        state.layingOut = true;
        // Parents first; among equals, the order they asked in.
        std::vector<ICanvasElement*>& items = state.layout.items;
        items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
        state.layout.holes = 0;
        std::sort(items.begin(), items.end(), [](const ICanvasElement* a, const ICanvasElement* b) {
            const int da = Depth(a), db = Depth(b);
            return da != db ? da < db : a->m_LayoutSequence < b->m_LayoutSequence;
        });
        for (size_t i = 0; i < items.size(); ++i) items[i]->m_LayoutSlot = static_cast<int32_t>(i);
        RunQueue(state.layout, CanvasQueueAccess::LayoutSlot(), CanvasUpdate::Prelayout, CanvasUpdate::PostLayout,
                 [](ICanvasElement* element) { element->LayoutComplete(); });
        state.layingOut = false;
    }
    ClipperRegistry::Cull();
    if (!state.graphic.items.empty()) {
        state.drawing = true;
        RunQueue(state.graphic, CanvasQueueAccess::GraphicSlot(), CanvasUpdate::PreRender, CanvasUpdate::LatePreRender,
                 [](ICanvasElement* element) { element->GraphicUpdateComplete(); });
        state.drawing = false;
    }
}

bool CanvasUpdateRegistry::HasWork() noexcept {
    const RegistryState& state = State();
    return !state.layout.items.empty() || !state.graphic.items.empty() || ClipperRegistry::count() > 0;
}

void CanvasUpdateRegistry::ResetForTests() {
    RegistryState& state = State();
    for (ICanvasElement* element : state.layout.items)
        if (element) element->m_LayoutSlot = -1;
    for (ICanvasElement* element : state.graphic.items)
        if (element) element->m_GraphicSlot = -1;
    state = RegistryState();
}

} // namespace KilnEngine::UI
