#pragma once
// SceneManager: the loaded scenes and scene loading.
//
// At start (and after Kiln::ResetForTests) one empty scene named "Untitled"
// is loaded and active. Scenes are built by code: the app registers a
// builder per scene name, and loading a scene runs it with the new scene
// active, so every root the builder creates lands in that scene.
//
// LoadScene(name) is deferred to the end of the current frame (after the
// deferred destroys), or to the end of the next Tick when called between
// frames. A Single load then:
//  1. destroys every root of every loaded scene except the persistent
//     "DontDestroyOnLoad" scene (OnDisable/OnDestroy), and unloads those scenes;
//  2. creates the new scene and makes it active;
//  3. runs its builder;
//  4. raises sceneLoaded(scene, mode).
// An Additive load skips step 1 and leaves the active scene as it was
// (objects the builder creates still go into the new scene).
// An unknown name logs an error at the call and nothing changes. A second
// LoadScene before the first one happened replaces it.
// LoadSceneImmediate does the same at once (tests, boot); called from inside
// a hook it falls back to the deferred load.

#include "kiln/base/Event.h"
#include "kiln/engine/events/KilnAction.h"
#include "kiln/engine/Scene.h"

#include <functional>
#include <string>
#include <string_view>

namespace KilnEngine {

class SceneManager {
public:
    static constexpr const char* kInitialSceneName = "Untitled";
    static constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";

    using SceneBuilder = std::function<void(Scene& scene)>;

    // Registering a name again replaces its builder (keeping its build index).
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool IsRegistered(std::string_view name);

    static Scene GetActiveScene();
    // False (and nothing changes) for a scene that is not loaded or is the
    // DontDestroyOnLoad scene.
    static bool SetActiveScene(const Scene& scene);
    // Loaded scenes, excluding DontDestroyOnLoad, in load order.
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);

    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadSceneImmediate(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's roots and unloads it at the end of the frame.
    // The last loaded scene can't be unloaded (error log).
    static void UnloadScene(const Scene& scene);
    // Moves a root scene object into another loaded scene.
    static void MoveGameObjectToScene(const Ref<SceneObject>& object, const Scene& scene);

    // Events of engine event actions (Events::KilnAction), as scripts see them.
    template <class... A>
    using SceneEvent = System::BasicEvent<Events::KilnAction<A...>, A...>;
    static SceneEvent<Scene, LoadSceneMode>& sceneLoaded();
    static SceneEvent<Scene>& sceneUnloaded();
    // (previous active scene, new active scene)
    static SceneEvent<Scene, Scene>& activeSceneChanged();

    // Part of Kiln::ResetForTests: frees every object silently, forgets the
    // builders and event handlers, and reloads the initial empty scene.
    static void ResetForTests();
};

} // namespace KilnEngine
