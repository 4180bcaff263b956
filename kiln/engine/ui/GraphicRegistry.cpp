/*
 * Keeps two maps in step, canvas to graphics and graphic to canvas, so that moving or dropping a
 * graphic needs no search through other canvases. Refresh works out where a graphic belongs now
 * and, when that differs from the stored place, takes it out through Unregister and adds it again.
 * The maps hold raw pointers and own nothing, so a graphic has to be unregistered before it is
 * freed.
 */
#include "kiln/engine/ui/GraphicRegistry.h"

#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Graphic.h"

#include <algorithm>

namespace KilnEngine::UI {

namespace {

uint64_t s_Version = 1;

struct Registry {
    std::unordered_map<const Canvas*, std::vector<Graphic*>> byCanvas;
    std::unordered_map<const Graphic*, const Canvas*> canvasOf;
};

Registry& Get() {
    static Registry registry;
    return registry;
}

const std::vector<Graphic*> kNone;

} // namespace

uint64_t GraphicRegistry::version() noexcept { return s_Version; }
void GraphicRegistry::Touch() noexcept { ++s_Version; }

void GraphicRegistry::Refresh(Graphic* graphic) {
    ++s_Version;
    Registry& registry = Get();
    const SceneObject* owner = graphic->Owner();
    const bool running = owner && graphic->enabled() && owner->activeInHierarchy() && !graphic->IsBeingDestroyed();
    const Canvas* canvas = running ? Canvas::RawNearest(owner) : nullptr;
    auto found = registry.canvasOf.find(graphic);
    if (found != registry.canvasOf.end() && found->second == canvas) return;
    // Erases the entry `found` points to, so that iterator is dead from here on. A graphic that
    // changes canvas goes to the end of the new list.
    Unregister(graphic);
    if (!canvas) return;
    registry.byCanvas[canvas].push_back(graphic);
    registry.canvasOf[graphic] = canvas;
}

void GraphicRegistry::Unregister(Graphic* graphic) {
    Registry& registry = Get();
    auto found = registry.canvasOf.find(graphic);
    if (found == registry.canvasOf.end()) return;
    ++s_Version;
    auto list = registry.byCanvas.find(found->second);
    if (list != registry.byCanvas.end()) {
        std::erase(list->second, graphic);
        // The list itself goes away here, so a reference from GetGraphicsForCanvas must not be
        // kept across registration changes.
        if (list->second.empty()) registry.byCanvas.erase(list);
    }
    registry.canvasOf.erase(found);
}

const std::vector<Graphic*>& GraphicRegistry::GetGraphicsForCanvas(const Canvas* canvas) {
    Registry& registry = Get();
    auto found = registry.byCanvas.find(canvas);
    return found == registry.byCanvas.end() ? kNone : found->second;
}

// Empties both maps but leaves the version as it is.
void GraphicRegistry::ResetForTests() { Get() = Registry{}; }

} // namespace KilnEngine::UI
