#include "foundation/ui/SceneRoot.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/SceneObject.h"

using KilnEngine::RectTransform;
using KilnEngine::Ref;
using KilnEngine::SceneObject;

namespace {
// Leaked: a handle must not be released during static destruction, after the engine is gone.
Ref<RectTransform>& CachedCanvasRoot() {
    static auto* s_CanvasRoot = new Ref<RectTransform>();
    return *s_CanvasRoot;
}
} // namespace

Ref<RectTransform> SceneRoot::CanvasRoot() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<RectTransform>& cached = CachedCanvasRoot();
    if (cached) return cached;
    cached = nullptr;
    Ref<SceneObject> panel = SceneObject::Find(CanvasRootName);
    if (!panel) return nullptr;
    // A canvas object carries a RectTransform; a plain Transform is no canvas root.
    cached = panel->transform().Cast<RectTransform>();
    return cached;
}

void SceneRoot::ResetForTests() { CachedCanvasRoot() = nullptr; }
