#pragma once
// Delivery of the UI notifications (see UIBehaviour.h): to the running
// behaviours of one object, or to the running UI behaviours of a subtree.
// A hook that throws is logged and the others still hear it.

namespace KilnEngine {
class SceneObject;
namespace EventSystems {
class UIBehaviour;
}
} // namespace KilnEngine

namespace KilnEngine::UI::detail {

// OnRectTransformDimensionsChange on every running behaviour of the object.
void NotifyRectDimensionsChanged(SceneObject* object);

using UIHook = void (EventSystems::UIBehaviour::*)();
// `hook` on every running UI behaviour of the subtree, parents first; the
// list is taken before the first call.
void NotifySubtree(SceneObject* root, UIHook hook, const char* name);

} // namespace KilnEngine::UI::detail
