/*
 * Puts the packaged age notice on the canvas and lets one click destroy it: Show builds the object
 * and adds the component, and Awake finds the close button by name and attaches the listener.
 */
#include "startup/launch/SimpleAgeTips.h"

#include "foundation/ui/SceneRoot.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Button.h"
#include "startup/resources/ShellResources.h"

using KilnEngine::Debug;
using KilnEngine::Ref;
using KilnEngine::SceneObject;
using Launch::ShellResources;

Ref<SimpleAgeTips> SimpleAgeTips::Show() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<KilnEngine::Prefab> prefab = ShellResources::LoadPrefab(ShellResources::AgeTips);
    if (!prefab) {
        Debug::LogError("SimpleAgeTips.Show> no packaged prefab \"" + std::string(ShellResources::AgeTips) + "\"");
        return nullptr;
    }
    Ref<SceneObject> notice = prefab->Instantiate(SceneRoot::CanvasRoot());
    if (!notice) return nullptr;
    Ref<SimpleAgeTips> tips = notice->AddComponent<SimpleAgeTips>();
    // Activation comes after the component is added, so a prefab saved inactive still ends up
    // shown, with its close handling in place.
    notice->SetActive(true);
    return tips;
}

void SimpleAgeTips::Awake() {
    Ref<KilnEngine::Transform> child = transform()->Find(CloseButtonName);
    // A missing child and a child without a Button both leave this null; the notice then stays up
    // without a close handler.
    Ref<KilnEngine::UI::Button> button = child ? child->gameObject()->GetComponent<KilnEngine::UI::Button>() : nullptr;
    if (!button) {
        Debug::LogWarning("SimpleAgeTips.Awake> '" + gameObject()->name() + "' has no button \"" +
                          std::string(CloseButtonName) + "\" to close it");
        return;
    }
    // By handle: a click after the notice is gone does nothing.
    Ref<SceneObject> notice = gameObject();
    button->onClick().AddListener(System::Action<>([notice] {
        if (notice) Object::Destroy(notice);
    }));
}
