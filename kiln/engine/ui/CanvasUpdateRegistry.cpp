/*
 * Queues UI elements that need a layout or graphic rebuild and works both queues off in one
 * update. PerformUpdate runs the layout phases parents first, then culls the clippers, then runs
 * the drawing phases; each queue ends with a completion call and is emptied. Elements hold their
 * own slot and round, so asking whether one is queued, or dropping it, needs no search. While a
 * queue runs it takes no new elements, but the other queue still does: layout may queue graphics
 * for the same update, and drawing may queue layout for the next.
 */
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
// that the end of its phase (or the next add) sweeps away. A place counts
// only while the element's round is the queue's: ending a phase moves the
// round on instead of visiting every element to forget its place.
struct Entry {
    ICanvasElement* element;
    // Copied from the element when queued, so walks past PreRender skip it untouched.
    bool preRenderOnly;
};

struct Queue {
    std::vector<Entry> items;
    // Null entries in items; Add weighs them against the size to decide when to compact.
    size_t holes = 0;
    // Elements start at round 0, which no queue has.
    uint64_t round = 1;
};

struct RegistryState {
    Queue layout;
    Queue graphic;
    bool layingOut = false;
    bool drawing = false;
    // Grows with each accepted layout request and breaks ties in the layout sort.
    uint64_t sequence = 0;
};

RegistryState& State() {
    // Allocated once and not freed, so an element that unregisters during static destruction still
    // finds the state.
    static auto* s_State = new RegistryState();
    return *s_State;
}

std::string NameOf(const ICanvasElement* element) {
    if (element->IsDestroyed()) return "(destroyed)";
    const Ref<Transform> transform = element->transform();
    return transform ? "'" + transform->name() + "'" : "(no object)";
}

// Counts the object and its ancestors, so a root object has depth 1; an element without a
// transform gets 0 and sorts before the rest.
int Depth(const ICanvasElement* element) {
    const Ref<Transform> transform = element->transform();
    const Transform* raw = transform.TryGet();
    int depth = 0;
    for (const SceneObject* node = raw ? raw->Owner() : nullptr; node; node = node->RawParent()) ++depth;
    return depth;
}

template <class Call>
void Safely(ICanvasElement* element, Call&& call) {
    // One failing element must not stop the others. An exception escaping from here would also
    // leave layingOut or drawing set, and later updates would then be refused.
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
void RunQueue(Queue& queue, CanvasUpdate first, CanvasUpdate last, Complete complete) {
    for (int phase = static_cast<int>(first); phase <= static_cast<int>(last); ++phase) {
        const auto current = static_cast<CanvasUpdate>(phase);
        const bool preRender = current == CanvasUpdate::PreRender;
        for (size_t i = 0; i < queue.items.size(); ++i) {
            // A copy, since Rebuild may drop this very element and null its entry in the queue.
            const Entry entry = queue.items[i];
            if (!entry.element || (entry.preRenderOnly && !preRender)) continue;
            if (!entry.element->IsDestroyed()) Safely(entry.element, [&] { entry.element->Rebuild(current); });
        }
    }
    // Completion waits until every phase has run over the whole queue, so an element is told only
    // after the others have rebuilt too.
    for (size_t i = 0; i < queue.items.size(); ++i) {
        const Entry entry = queue.items[i];
        if (entry.element && !entry.preRenderOnly && !entry.element->IsDestroyed())
            Safely(entry.element, [&] { complete(entry.element); });
    }
    queue.items.clear();
    queue.holes = 0;
    // Makes the slots still stored in the elements stale at once: an element queued in round 5 no
    // longer matches when the queue is at 6.
    ++queue.round;
}

} // namespace

// The queue places are private to the elements; these reach them.
struct CanvasQueueAccess {
    struct Place {
        // Pointers to the slot and round members let Queued, Add and Drop serve both queues; an
        // element can hold a place in each at the same time.
        int32_t ICanvasElement::*slot;
        uint64_t ICanvasElement::*round;
    };
    static Place Layout() { return {&ICanvasElement::m_LayoutSlot, &ICanvasElement::m_LayoutRound}; }
    static Place Graphic() { return {&ICanvasElement::m_GraphicSlot, &ICanvasElement::m_GraphicRound}; }
    static bool PreRenderOnly(const ICanvasElement* element) { return element->m_PreRenderOnly; }
};

namespace {

using Place = CanvasQueueAccess::Place;

// Both tests are needed: Drop marks an element by slot -1, while the end of a phase run changes
// only the round.
bool Queued(const Queue& queue, const ICanvasElement* element, Place place) noexcept {
    return element->*place.slot >= 0 && element->*place.round == queue.round;
}

bool Add(Queue& queue, ICanvasElement* element, Place place) {
    if (Queued(queue, element, place)) return false;
    // Compacts once more than half the entries are holes: with 10 entries, 6 holes trigger it and
    // 5 don't. This keeps repeated add and drop between updates from growing the queue without
    // bound, at little cost per call.
    if (queue.holes > 0 && queue.holes * 2 > queue.items.size()) {
        size_t kept = 0;
        for (const Entry& item : queue.items) {
            if (!item.element) continue;
            // The entry moves down, so its element must learn the new slot, or a later Drop would
            // look in the wrong place. The round is already the current one, and the order is
            // kept.
            item.element->*place.slot = static_cast<int32_t>(kept);
            queue.items[kept++] = item;
        }
        queue.items.resize(kept);
        queue.holes = 0;
    }
    element->*place.slot = static_cast<int32_t>(queue.items.size());
    element->*place.round = queue.round;
    queue.items.push_back({element, CanvasQueueAccess::PreRenderOnly(element)});
    return true;
}

void Drop(Queue& queue, ICanvasElement* element, Place place) {
    if (!Queued(queue, element, place)) return;
    const auto index = static_cast<size_t>(element->*place.slot);
    // Only the entry is nulled. Erasing it would shift the entries behind it, spoil their stored
    // slots and upset a loop running over the queue.
    if (index < queue.items.size() && queue.items[index].element == element) {
        queue.items[index].element = nullptr;
        ++queue.holes;
    }
    // An element dropped and added again gets a new entry at the end of the queue.
    element->*place.slot = -1;
}

} // namespace

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element) {
    if (!element) throw System::ArgumentNullException("CanvasUpdateRegistry: element is null");
    RegistryState& state = State();
    if (state.layingOut) {
        // An element still in the running queue gets a quiet false; only one without a place there
        // is logged.
        if (!Queued(state.layout, element, CanvasQueueAccess::Layout()))
            Debug::LogError("CanvasUpdateRegistry.RegisterCanvasElementForLayoutRebuild> " + NameOf(element) +
                            " asked for a layout rebuild during the layout phase; refused");
        return false;
    }
    if (!Add(state.layout, element, CanvasQueueAccess::Layout())) return false;
    // Set only on a fresh add, so repeated requests keep the element's first position among those
    // of equal depth.
    element->m_LayoutSequence = ++state.sequence;
    return true;
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element) {
    if (!element) throw System::ArgumentNullException("CanvasUpdateRegistry: element is null");
    RegistryState& state = State();
    if (state.drawing) {
        if (!Queued(state.graphic, element, CanvasQueueAccess::Graphic()))
            Debug::LogError("CanvasUpdateRegistry.RegisterCanvasElementForGraphicRebuild> " + NameOf(element) +
                            " asked for a graphic rebuild during the drawing phase; refused");
        return false;
    }
    return Add(state.graphic, element, CanvasQueueAccess::Graphic());
}

// Works during an update as well: the loops in RunQueue skip the emptied entry, so the element
// gets no further phase or completion call.
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element) {
    if (!element) return;
    RegistryState& state = State();
    Drop(state.layout, element, CanvasQueueAccess::Layout());
    Drop(state.graphic, element, CanvasQueueAccess::Graphic());
}

bool CanvasUpdateRegistry::IsQueuedForLayout(const ICanvasElement* element) noexcept {
    return Queued(State().layout, element, CanvasQueueAccess::Layout());
}

bool CanvasUpdateRegistry::IsQueuedForGraphic(const ICanvasElement* element) noexcept {
    return Queued(State().graphic, element, CanvasQueueAccess::Graphic());
}

bool CanvasUpdateRegistry::IsRebuildingLayout() noexcept { return State().layingOut; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() noexcept { return State().drawing; }

void CanvasUpdateRegistry::PerformUpdate() {
    RegistryState& state = State();
    // A nested run could clear the queue the outer run is still walking.
    if (state.layingOut || state.drawing) {
        Debug::LogError("CanvasUpdateRegistry.PerformUpdate> called from inside the canvas update; ignored");
        return;
    }
    if (!state.layout.items.empty()) {
        state.layingOut = true;
        // Parents first; among equals, the order they asked in.
        std::vector<Entry>& items = state.layout.items;
        // Holes go first, because the comparator reads through the element pointer.
        items.erase(std::remove_if(items.begin(), items.end(), [](const Entry& e) { return !e.element; }), items.end());
        state.layout.holes = 0;
        // Sequence numbers differ between queued elements, so the order is fully determined
        // although std::sort isn't stable.
        std::sort(items.begin(), items.end(), [](const Entry& a, const Entry& b) {
            const int da = Depth(a.element), db = Depth(b.element);
            return da != db ? da < db : a.element->m_LayoutSequence < b.element->m_LayoutSequence;
        });
        // Sorting moved the entries, so the slots are written again before RunQueue; a Drop from
        // inside a Rebuild relies on them.
        for (size_t i = 0; i < items.size(); ++i) items[i].element->m_LayoutSlot = static_cast<int32_t>(i);
        RunQueue(state.layout, CanvasUpdate::Prelayout, CanvasUpdate::PostLayout,
                 [](ICanvasElement* element) { element->LayoutComplete(); });
        state.layingOut = false;
    }
    // Runs even when both queues are empty, and after layout so that clipping works with the new
    // rectangles; graphics queued by it are still drawn in this update.
    ClipperRegistry::Cull();
    if (!state.graphic.items.empty()) {
        state.drawing = true;
        RunQueue(state.graphic, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender,
                 [](ICanvasElement* element) { element->GraphicUpdateComplete(); });
        state.drawing = false;
    }
}

bool CanvasUpdateRegistry::HasWork() noexcept {
    const RegistryState& state = State();
    // Holes count as work too, so this can be true when everything queued has been dropped; a
    // registered clipper alone is also enough.
    return !state.layout.items.empty() || !state.graphic.items.empty() || ClipperRegistry::count() > 0;
}

void CanvasUpdateRegistry::ResetForTests() {
    RegistryState& state = State();
    for (const Entry& entry : state.layout.items)
        if (entry.element) entry.element->m_LayoutSlot = -1;
    for (const Entry& entry : state.graphic.items)
        if (entry.element) entry.element->m_GraphicSlot = -1;
    // Rounds go on, so no element's old place can count again.
    const uint64_t layoutRound = state.layout.round + 1, graphicRound = state.graphic.round + 1;
    // Replaces the flags and the sequence along with the queues, which is why the rounds are saved
    // before and put back after.
    state = RegistryState();
    state.layout.round = layoutRound;
    state.graphic.round = graphicRound;
}

} // namespace KilnEngine::UI
