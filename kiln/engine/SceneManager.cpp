/*
 * Keeps the process-wide list of loaded scenes and carries out loads and unloads on it. LoadScene
 * and UnloadScene check their arguments and then just record a request; Scenes::ProcessPending
 * later performs the requests, unloads before the load. The SceneManager statics and the internal
 * Scenes accessors share one SceneState, reached through State(). Callers hold Scene values with
 * an integer handle that is looked up again on use, so the handle of an unloaded scene finds
 * nothing. Hooks, builders and event handlers may call back in midway, which is why requests and
 * names are often copied or moved out first.
 */
#include "kiln/engine/SceneManager.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/SceneData.h"

#include <algorithm>
#include <optional>

namespace KilnEngine {

using detail::Lifecycle;
using detail::SceneData;

namespace {

// OnDestroy hooks may create new roots in a scene that is going away; they
// are destroyed too, for up to this many rounds, and then freed silently.
constexpr int kMaxUnloadRounds = 8;

// buildIndex equals the entry's position in the registered list, since entries are appended and
// never removed one at a time.
struct RegisteredScene {
    std::string name;
    SceneManager::SceneBuilder builder;
    int buildIndex;
};

// Keeps the name instead of a pointer to the registration, because a later RegisterScene can make
// that vector reallocate.
struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
};

struct SceneState {
    // Held by pointer so that a SceneData keeps its address when the vector grows or shrinks;
    // active and building point at these objects.
    std::vector<std::unique_ptr<SceneData>> scenes; // load order, the persistent one last
    // Not owning. It becomes null when RemoveScene finds no other ordinary scene; GetActiveScene
    // and CreationTarget then add a fresh initial one.
    SceneData* active = nullptr;
    // Set while a scene builder runs, so that new roots go to that scene even when another one is
    // active.
    SceneData* building = nullptr;
    // Starts at 1 because handle 0 means "no scene". ResetForTests leaves the counter alone, so
    // handles from before a reset don't match scenes made after it.
    int nextHandle = 1;
    std::vector<RegisteredScene> registered;
    std::optional<PendingLoad> pendingLoad;
    // Handles instead of pointers, since a scene may be gone by the time its request is processed.
    std::vector<int> pendingUnloads;
    // True for the whole of DoLoad; LoadSceneImmediate reads it to defer a load requested from
    // inside another.
    bool loading = false;
    SceneManager::SceneEvent<Scene, LoadSceneMode> loaded;
    SceneManager::SceneEvent<Scene> unloaded;
    SceneManager::SceneEvent<Scene, Scene> activeChanged;

    SceneState() { AddInitialScene(); }

    // Inserts an ordinary scene just before the persistent one, so with A, B and the persistent
    // scene P loaded, adding C gives A, B, C, P. Scenes::Persistent looks at the last entry alone
    // and depends on this order.
    SceneData* AddScene(std::string name, int buildIndex, bool persistent) {
        auto scene = std::make_unique<SceneData>();
        scene->handle = nextHandle++;
        scene->name = std::move(name);
        scene->buildIndex = buildIndex;
        scene->persistent = persistent;
        SceneData* raw = scene.get();
        auto at = scenes.end();
        if (!persistent && !scenes.empty() && scenes.back()->persistent) at = scenes.end() - 1;
        scenes.insert(at, std::move(scene));
        return raw;
    }

    void AddInitialScene() { active = AddScene(SceneManager::kInitialSceneName, -1, false); }

    // The result points into the registered vector, so it must not be kept across a RegisterScene
    // call that may add an entry.
    const RegisteredScene* FindRegistered(std::string_view name) const {
        for (const auto& entry : registered)
            if (entry.name == name) return &entry;
        return nullptr;
    }

    size_t LoadedCount() const {
        size_t count = 0;
        for (const auto& scene : scenes)
            if (!scene->persistent) ++count;
        return count;
    }
};

SceneState& State() {
    // Never destroyed: objects still alive at exit must not outlive their lists.
    static SceneState* state = new SceneState();
    return *state;
}

// An exception that leaves the event is logged here and goes no further, so a throwing handler
// can't stop a load or unload halfway.
template <class... A>
void Raise(const SceneManager::SceneEvent<A...>& event, const char* name, A... args) {
    try {
        event.Invoke(args...);
    } catch (...) {
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                     std::string("SceneManager.") + name + " handler");
    }
}

// Destroys every root of the scene with hooks, then frees whatever the hooks
// kept adding.
void ClearScene(SceneData* scene) {
    // Each round works on a snapshot of Refs, because destroying a root changes scene->roots and
    // hooks may add to it. A root that an earlier hook already destroyed reads as null and is
    // skipped; new roots wait for the next round.
    for (int round = 0; round < kMaxUnloadRounds && !scene->roots.empty(); ++round) {
        std::vector<Ref<SceneObject>> roots;
        roots.reserve(scene->roots.size());
        for (auto& root : scene->roots) roots.emplace_back(root.get());
        for (auto& root : roots)
            if (SceneObject* target = root.TryGet()) Lifecycle::DestroyNow(target);
    }
    // Ends because Detach takes the root out of scene->roots and hands over its ownership. No
    // hooks run here, so nothing new can be added.
    while (!scene->roots.empty()) {
        SceneObject* leftover = scene->roots.back().get();
        Lifecycle::FreeSilently(Lifecycle::Detach(leftover));
    }
}

// Tells whether hooks are running on some object of the loaded scenes. LoadSceneImmediate passes
// false, as a load doesn't destroy persistent roots.
bool AnyRootBusy(bool includePersistent) {
    for (const auto& scene : State().scenes) {
        if (scene->persistent && !includePersistent) continue;
        for (const auto& root : scene->roots)
            if (Lifecycle::IsSubtreeBusy(root.get())) return true;
    }
    return false;
}

void RemoveScene(SceneData* scene) {
    auto& state = State();
    // Taken first because the handle is still needed for the events after the SceneData has been
    // freed.
    const Scene value(scene->handle);
    auto it = std::find_if(state.scenes.begin(), state.scenes.end(),
                           [scene](const std::unique_ptr<SceneData>& entry) { return entry.get() == scene; });
    if (it == state.scenes.end()) return;
    // Moved out before the erase so the scene data lives until the activeSceneChanged handlers
    // have run, although Find no longer returns it.
    std::unique_ptr<SceneData> owned = std::move(*it);
    state.scenes.erase(it);
    // The first remaining ordinary scene in load order takes over: with A, B, C loaded and B
    // active, unloading B makes A active.
    if (state.active == scene) {
        state.active = nullptr;
        for (const auto& entry : state.scenes)
            if (!entry->persistent) {
                state.active = entry.get();
                break;
            }
        if (state.active) Raise(state.activeChanged, "activeSceneChanged", value, Scene(state.active->handle));
    }
    owned.reset();
    Raise(state.unloaded, "sceneUnloaded", value);
}

// Runs one load from start to finish. For a Single load the old roots are destroyed first, then
// the new scene is added and made active, and just then are the old scenes dropped, so objects
// created by late hooks still have a scene to go to.
void DoLoad(const RegisteredScene& entry, LoadSceneMode mode) {
    auto& state = State();
    state.loading = true;
    // Clears the flag on every way out, including an exception; a flag left set would make each
    // later LoadSceneImmediate defer.
    struct LoadingScope {
        bool& flag;
        ~LoadingScope() { flag = false; }
    } loadingScope{state.loading};

    // Copies: a builder or hook may register scenes again.
    const std::string name = entry.name;
    const SceneManager::SceneBuilder builder = entry.builder;
    const int buildIndex = entry.buildIndex;

    // Collected before any hook runs: a hook that calls DontDestroyOnLoad can insert the
    // persistent scene into state.scenes, which would break a loop over that vector.
    std::vector<SceneData*> leaving;
    if (mode == LoadSceneMode::Single) {
        for (const auto& scene : state.scenes)
            if (!scene->persistent) leaving.push_back(scene.get());
        for (SceneData* scene : leaving) ClearScene(scene);
    }
    // Stored by value, since the scene it names may be freed before activeSceneChanged is raised.
    const Scene previousActive(state.active ? state.active->handle : 0);
    SceneData* created = state.AddScene(name, buildIndex, false);
    Scene scene(created->handle);
    if (mode == LoadSceneMode::Single) {
        // Switched before the second ClearScene, so roots that its hooks create go by default to
        // the new scene and not to the one being removed.
        state.active = created;
        for (SceneData* old : leaving) {
            const Scene oldValue(old->handle);
            auto it = std::find_if(state.scenes.begin(), state.scenes.end(),
                                   [old](const std::unique_ptr<SceneData>& e) { return e.get() == old; });
            if (it != state.scenes.end()) {
                ClearScene(old); // roots a hook added since
                state.scenes.erase(it);
            }
            Raise(state.unloaded, "sceneUnloaded", oldValue);
        }
        // Raised once, after sceneUnloaded for every leaving scene. RemoveScene uses the opposite
        // order: active change first, then sceneUnloaded.
        Raise(state.activeChanged, "activeSceneChanged", previousActive, scene);
    }

    SceneData* outerBuilding = state.building;
    state.building = created;
    try {
        if (builder) builder(scene);
    } catch (...) {
        // A failing builder doesn't undo the load: the scene stays with whatever was built so far,
        // and sceneLoaded is still raised.
        Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                     "Scene builder of '" + name + "'");
    }
    state.building = outerBuilding;
    Raise(state.loaded, "sceneLoaded", scene, mode);
}

} // namespace

// ---- SceneData / internal access ----

namespace detail {

SceneData::SceneData() = default;
SceneData::~SceneData() = default;

// Handles come from a counter, so one scene at most can match. The persistent scene is found too,
// and callers that must exclude it test for it themselves.
SceneData* Scenes::Find(int handle) noexcept {
    if (handle == 0) return nullptr;
    for (const auto& scene : State().scenes)
        if (scene->handle == handle) return scene.get();
    return nullptr;
}

SceneData* Scenes::Active() noexcept { return State().active; }

// The scene being built takes precedence over the active one. An Additive load needs this, because
// it leaves the active scene unchanged while its builder runs.
SceneData* Scenes::CreationTarget() noexcept {
    auto& state = State();
    if (state.building && Find(state.building->handle)) return state.building;
    if (!state.active) state.AddInitialScene();
    return state.active;
}

// Creates the persistent scene on first demand, so until something is moved there the list has
// none.
SceneData* Scenes::Persistent() {
    auto& state = State();
    if (!state.scenes.empty() && state.scenes.back()->persistent) return state.scenes.back().get();
    return state.AddScene(SceneManager::kPersistentSceneName, -1, true);
}

const std::vector<std::unique_ptr<SceneData>>& Scenes::All() noexcept { return State().scenes; }

bool Scenes::HasPendingWork() noexcept {
    auto& state = State();
    return state.pendingLoad.has_value() || !state.pendingUnloads.empty();
}

// The last-scene check runs again for each request, because UnloadScene doesn't count those
// already queued. With A and B loaded and both queued, A is unloaded and B is refused, even if a
// pending load would have added another scene.
void Scenes::ProcessPending() {
    auto& state = State();
    if (!state.pendingUnloads.empty()) {
        std::vector<int> unloads;
        // Swapped out so that an UnloadScene call from a hook goes into a fresh list for a later
        // pass instead of changing the one being walked.
        unloads.swap(state.pendingUnloads);
        for (int handle : unloads) {
            SceneData* scene = Find(handle);
            // A scene queued twice is gone at its second turn and is skipped without an error.
            if (!scene || scene->persistent) continue;
            if (state.LoadedCount() <= 1) {
                Debug::LogError("Scene '" + scene->name + "' wasn't unloaded: it is the last loaded scene");
                continue;
            }
            ClearScene(scene);
            RemoveScene(scene);
        }
    }
    if (state.pendingLoad) {
        PendingLoad load = std::move(*state.pendingLoad);
        // Emptied before DoLoad, so a LoadScene call made by a builder or handler is kept for the
        // next pass. Resetting afterwards would discard it.
        state.pendingLoad.reset();
        if (const RegisteredScene* entry = state.FindRegistered(load.name))
            DoLoad(*entry, load.mode);
        else
            Debug::LogError("Scene '" + load.name + "' couldn't be loaded: it is not registered");
    }
}

// Destroys the objects but leaves the scenes themselves listed and raises no scene events. The
// loop goes by index and rereads the size because a hook may add the persistent scene while it
// runs.
void Scenes::DestroyEverything() {
    auto& state = State();
    state.pendingLoad.reset();
    state.pendingUnloads.clear();
    for (size_t i = 0; i < state.scenes.size(); ++i) ClearScene(state.scenes[i].get());
}

} // namespace detail

// ---- SceneManager ----

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    if (name.empty()) throw System::ArgumentException("A scene needs a name");
    if (!builder) throw System::ArgumentNullException("Scene builder of '" + name + "' is null");
    auto& state = State();
    for (auto& entry : state.registered) {
        if (entry.name == name) {
            entry.builder = std::move(builder);
            return;
        }
    }
    // The size before the append: the first registered scene gets 0, the third gets 2.
    const int buildIndex = static_cast<int>(state.registered.size());
    state.registered.push_back({std::move(name), std::move(builder), buildIndex});
}

bool SceneManager::IsRegistered(std::string_view name) { return State().FindRegistered(name) != nullptr; }

Scene SceneManager::GetActiveScene() {
    auto& state = State();
    // A replacement scene is added without raising activeSceneChanged.
    if (!state.active) state.AddInitialScene();
    return Scene(state.active->handle);
}

bool SceneManager::SetActiveScene(const Scene& scene) {
    auto& state = State();
    SceneData* target = detail::Scenes::Find(scene.handle());
    if (!target || target->persistent) return false;
    // Setting the scene that is already active counts as success but raises no event.
    if (target == state.active) return true;
    const Scene previous(state.active ? state.active->handle : 0);
    state.active = target;
    Raise(state.activeChanged, "activeSceneChanged", previous, scene);
    return true;
}

int SceneManager::sceneCount() { return static_cast<int>(State().LoadedCount()); }

Scene SceneManager::GetSceneAt(int index) {
    if (index < 0 || index >= sceneCount())
        throw System::ArgumentOutOfRangeException("Scene index " + std::to_string(index) + " is out of range (sceneCount " +
                                                  std::to_string(sceneCount()) + ")");
    // Counts ordinary scenes alone. For A, B and index 1, A is passed over with seen at 0, then B
    // is returned with seen at 1.
    int seen = 0;
    for (const auto& scene : State().scenes) {
        if (scene->persistent) continue;
        if (seen++ == index) return Scene(scene->handle);
    }
    return {};
}

// Returns the first match in load order when several scenes share a name. Unlike GetSceneAt, it
// can also return the persistent scene.
Scene SceneManager::GetSceneByName(std::string_view name) {
    for (const auto& scene : State().scenes)
        if (scene->name == name) return Scene(scene->handle);
    return {};
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto& state = State();
    if (!state.FindRegistered(name)) {
        Debug::LogError("Scene '" + std::string(name) +
                        "' couldn't be loaded: it is not registered (SceneManager::RegisterScene)");
        return;
    }
    // Copies the name, because the caller's string_view need not outlive this call.
    state.pendingLoad = PendingLoad{std::string(name), mode};
}

void SceneManager::LoadSceneImmediate(std::string_view name, LoadSceneMode mode) {
    auto& state = State();
    const RegisteredScene* entry = state.FindRegistered(name);
    if (!entry) {
        Debug::LogError("Scene '" + std::string(name) +
                        "' couldn't be loaded: it is not registered (SceneManager::RegisterScene)");
        return;
    }
    // A Single load frees objects at once, so it can't run during a tick, inside another load or
    // while hooks are running on an object it would destroy. The request is queued in those cases.
    if (PlayerLoop::IsTicking() || state.loading || AnyRootBusy(false)) {
        LoadScene(name, mode);
        return;
    }
    DoLoad(*entry, mode);
}

void SceneManager::UnloadScene(const Scene& scene) {
    auto& state = State();
    SceneData* target = detail::Scenes::Find(scene.handle());
    if (!target || target->persistent) {
        Debug::LogError("UnloadScene: scene " + std::to_string(scene.handle()) + " is not a loaded scene");
        return;
    }
    if (state.LoadedCount() <= 1) {
        Debug::LogError("Scene '" + target->name + "' can't be unloaded: it is the last loaded scene");
        return;
    }
    state.pendingUnloads.push_back(target->handle);
}

void SceneManager::MoveGameObjectToScene(const Ref<SceneObject>& object, const Scene& scene) {
    SceneObject* target = object.TryGet();
    SceneData* destination = detail::Scenes::Find(scene.handle());
    if (!target || !destination) {
        Debug::LogError("MoveGameObjectToScene needs a live scene object and a loaded scene");
        return;
    }
    // A child is owned by its parent; just roots are held by a scene.
    if (target->RawParent()) {
        Debug::LogError("MoveGameObjectToScene: '" + target->name() + "' is not a root scene object");
        return;
    }
    if (target->IsBeingDestroyed() || target->RawScene() == destination) return;
    // Reserved before Detach so that a failed allocation throws while the old scene still owns the
    // object. The final size argument appends it as the last root.
    destination->roots.reserve(destination->roots.size() + 1);
    Lifecycle::AttachRoot(destination, Lifecycle::Detach(target), destination->roots.size());
}

SceneManager::SceneEvent<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return State().loaded; }
SceneManager::SceneEvent<Scene>& SceneManager::sceneUnloaded() { return State().unloaded; }
SceneManager::SceneEvent<Scene, Scene>& SceneManager::activeSceneChanged() { return State().activeChanged; }

// Frees the roots before dropping the scenes, without hooks or scene events. The initial scene is
// added last, because the clearing above it would remove it again.
void SceneManager::ResetForTests() {
    auto& state = State();
    for (auto& scene : state.scenes) {
        while (!scene->roots.empty()) {
            SceneObject* root = scene->roots.back().get();
            Lifecycle::FreeSilently(Lifecycle::Detach(root));
        }
    }
    state.scenes.clear();
    state.active = nullptr;
    state.building = nullptr;
    state.registered.clear();
    state.pendingLoad.reset();
    state.pendingUnloads.clear();
    state.loading = false;
    state.loaded.Clear();
    state.unloaded.Clear();
    state.activeChanged.Clear();
    state.AddInitialScene();
}

// ---- Object::DontDestroyOnLoad ----

void Object::DontDestroyOnLoad(const Ref<Object>& object) {
    Object* target = object.TryGet();
    if (!target) return;
    // Accepts a scene object or one of its components; a component stands for its owner.
    SceneObject* node = dynamic_cast<SceneObject*>(target);
    if (!node)
        if (auto* component = dynamic_cast<Component*>(target)) node = component->Owner();
    if (!node) return; // assets outlive scene loads anyway
    while (node->RawParent()) node = node->RawParent();
    // The node is now the topmost ancestor, so a call on a child keeps the whole tree it belongs
    // to.
    if (node->IsBeingDestroyed()) return;
    SceneData* persistent = detail::Scenes::Persistent();
    if (node->RawScene() == persistent) return;
    persistent->roots.reserve(persistent->roots.size() + 1);
    Lifecycle::AttachRoot(persistent, Lifecycle::Detach(node), persistent->roots.size());
}

} // namespace KilnEngine
