/*
 * Keeps one process-wide list of running raycasters, in the order they were enabled. The list
 * holds raw pointers and owns nothing, so disabling and destruction both take the entry out.
 */
#include "kiln/engine/eventsystems/BaseRaycaster.h"

#include "kiln/engine/render/Camera.h"

#include <algorithm>

namespace KilnEngine::EventSystems {

namespace {
std::vector<BaseRaycaster*>& Running() {
    static std::vector<BaseRaycaster*> list;
    return list;
}
} // namespace

Camera* BaseRaycaster::RawEventCamera() const { return eventCamera().TryGet(); }

void BaseRaycaster::OnEnable() {
    auto& list = Running();
    // Enabling one that is already listed keeps its place and adds no second entry.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void BaseRaycaster::OnDisable() { std::erase(Running(), this); }

// An engine reset frees objects without their hooks.
BaseRaycaster::~BaseRaycaster() { std::erase(Running(), this); }

const std::vector<BaseRaycaster*>& BaseRaycaster::All() noexcept { return Running(); }

void BaseRaycaster::ResetForTests() noexcept { Running().clear(); }

} // namespace KilnEngine::EventSystems
