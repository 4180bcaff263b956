/*
 * Keeps the list of enabled event systems, whose front entry is the current one, and drives input
 * for that one. Each update picks the input module, lets it process, then notifies the selected
 * object. Raycasts gather hits from the running raycasters into one sorted list. Selection changes
 * go through a guard that refuses nested changes.
 */
#include "kiln/engine/eventsystems/EventSystem.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/eventsystems/BaseInputModule.h"
#include "kiln/engine/eventsystems/BaseRaycaster.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/SortingLayer.h"

#include <algorithm>

namespace KilnEngine::EventSystems {

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

bool SortsFirst(int a, int b) { return a > b; }
} // namespace

// The copy starts with no selection, no current module and its own event data, which points at the
// copy rather than at the source.
EventSystem::EventSystem(const EventSystem& other)
    : UIBehaviour(other), m_DragThreshold(other.m_DragThreshold),
      m_SendNavigationEvents(other.m_SendNavigationEvents), m_FirstSelected(other.m_FirstSelected) {}

// An engine reset frees objects without their hooks.
EventSystem::~EventSystem() { std::erase(Systems(), this); }

Ref<EventSystem> EventSystem::current() { return Ref<EventSystem>(RawCurrent()); }

EventSystem* EventSystem::RawCurrent() noexcept {
    auto& list = Systems();
    return list.empty() ? nullptr : list.front();
}

void EventSystem::set_current(const Ref<EventSystem>& value) {
    auto& list = Systems();
    EventSystem* system = value.TryGet();
    if (!system) return;
    auto found = std::find(list.begin(), list.end(), system);
    // A system that is not enabled is not in the list and cannot be made current.
    if (found == list.end()) return;
    list.erase(found);
    // The others keep their relative order: choosing C in A, B, C gives C, A, B.
    list.insert(list.begin(), system);
}

void EventSystem::OnEnable() {
    auto& list = Systems();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void EventSystem::OnDisable() {
    if (m_CurrentInputModule) {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    std::erase(Systems(), this);
}

void EventSystem::UpdateModules() {
    m_CurrentInputModule = nullptr;
    const SceneObject* owner = Owner();
    if (!owner) return;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i) {
        auto* module = ComponentCast<BaseInputModule>(owner->RawComponent(i));
        // The first active module in component order wins, so the order of components on the
        // object decides between several.
        if (module && module->isActiveAndEnabled()) {
            m_CurrentInputModule = module;
            return;
        }
    }
}

void EventSystem::Update() {
    // Other enabled systems stay idle until they reach the front of the list.
    if (RawCurrent() != this) return;
    // Remembered because UpdateModules overwrites the field; a module replaced here is deactivated
    // before the new one processes.
    BaseInputModule* previous = m_CurrentInputModule;
    UpdateModules();
    if (previous && previous != m_CurrentInputModule) previous->DeactivateModule();
    if (m_CurrentInputModule) m_CurrentInputModule->Process();
    if (m_CurrentSelected) {
        BaseEventData& data = DummyData();
        ExecuteEvents::Execute(m_CurrentSelected, data, ExecuteEvents::updateSelectedHandler);
    }
}

BaseEventData& EventSystem::DummyData() {
    // One object is reused for these events, so the used mark left by an earlier handler has to be
    // cleared first.
    m_DummyData.Reset();
    return m_DummyData;
}

void EventSystem::SetSelectedGameObject(const Ref<SceneObject>& selected) {
    SetSelectedGameObject(selected, DummyData());
}

void EventSystem::SetSelectedGameObject(const Ref<SceneObject>& selected, BaseEventData& pointer) {
    // A deselect or select handler that tries to change the selection lands here and is refused,
    // leaving the outer change to finish.
    if (m_SelectionGuard) {
        Debug::LogError("Attempting to select " + (selected ? selected->name() : std::string("null")) +
                        " while already selecting an object.");
        return;
    }
    m_SelectionGuard = true;
    if (selected != m_CurrentSelected) {
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::deselectHandler);
        // Assigned between the two events: deselect handlers still see the old selection, select
        // handlers the new one. Selecting the same object again sends neither.
        m_CurrentSelected = selected;
        ExecuteEvents::Execute(m_CurrentSelected, pointer, ExecuteEvents::selectHandler);
    }
    m_SelectionGuard = false;
}

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
    if (a.module != b.module) {
        const Camera* ca = a.module ? a.module->RawEventCamera() : nullptr;
        const Camera* cb = b.module ? b.module->RawEventCamera() : nullptr;
        // Depth decides only when both hits have a camera; otherwise, or on a tie, the raycasters'
        // priorities are compared next.
        if (ca && cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
        const int sa = a.module ? a.module->sortOrderPriority() : INT_MIN;
        const int sb = b.module ? b.module->sortOrderPriority() : INT_MIN;
        if (sa != sb) return SortsFirst(sa, sb);
        const int ra = a.module ? a.module->renderOrderPriority() : INT_MIN;
        const int rb = b.module ? b.module->renderOrderPriority() : INT_MIN;
        if (ra != rb) return SortsFirst(ra, rb);
    }
    if (a.sortingLayer != b.sortingLayer) {
        const int la = SortingLayer::GetLayerValueFromID(a.sortingLayer);
        const int lb = SortingLayer::GetLayerValueFromID(b.sortingLayer);
        // Layers are ranked by their value, not their ID; different IDs with equal values fall
        // through to the sorting order.
        if (la != lb) return SortsFirst(la, lb);
    }
    if (a.sortingOrder != b.sortingOrder) return SortsFirst(a.sortingOrder, b.sortingOrder);
    // Under one root, depth 7 sorts before depth 3; under different roots depth is skipped and
    // distance decides.
    if (a.depth != b.depth && a.module && b.module && a.module->rootRaycaster() == b.module->rootRaycaster())
        return SortsFirst(a.depth, b.depth);
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    // By index: a raycaster may switch others off while it runs.
    const std::vector<BaseRaycaster*>& all = BaseRaycaster::All();
    for (size_t r = 0; r < all.size(); ++r) {
        BaseRaycaster* raycaster = all[r];
        if (!raycaster->IsActive()) continue;
        const size_t before = results.size();
        raycaster->Raycast(eventData, results);
        // Stamps only the hits this raycaster appended: with 2 hits before and 5 after, indices 2
        // to 4. The comparer needs the module for cameras, priorities and roots, so this precedes
        // the sort.
        for (size_t i = before; i < results.size(); ++i) results[i].module = raycaster;
    }
    std::sort(results.begin(), results.end(), RaycastComparer);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return m_CurrentInputModule && m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

void EventSystem::ResetForTests() noexcept { Systems().clear(); }

} // namespace KilnEngine::EventSystems
