/*
 * Keeps the running tweens in one list and steps them from a player loop hook that exists only
 * while there is something to step. AddTween puts a tween in the list and makes sure of the hook;
 * the hook calls Pump, which hands the frame times to Update. The Kill functions only mark tweens
 * as killed, and Update takes them out after its pass, so the queries skip killed entries that are
 * still listed. Update and AddTween must run on the main thread, and the list has no lock.
 */
#include "kiln/engine/tween/TweenManager.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Time.h"

#include <algorithm>
#include <vector>

namespace KilnEngine::Tweening {

namespace {

// A frame no tween is made in (tweens added between frames may move in the next one).
constexpr int64_t kOutsideFrame = -1;

struct ManagerState {
    // Shared ownership: a tween keeps playing even when the caller drops the pointer a shortcut
    // returned.
    std::vector<std::shared_ptr<Tween>> tweens;
    // 0 means that no hook is registered.
    PlayerLoop::HookId hook = 0;
    bool updating = false;
};

// Leaked: tweens hold engine handles, which must not be released after the engine is gone.
ManagerState& State() {
    static auto* s_State = new ManagerState();
    return *s_State;
}

void Pump() { TweenManager::Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

// During an update the hook is the one running, so it is left in place. Otherwise it is removed
// and added again, since a nonzero id does not prove that the player loop still has it.
void EnsureHook(ManagerState& state) {
    // An engine reset may have dropped the hook; putting it back keeps a single one.
    if (state.updating && state.hook != 0) return;
    if (state.hook != 0) PlayerLoop::RemoveHook(state.hook);
    state.hook = PlayerLoop::AddUpdateHook(&Pump);
}

// With no tweens left nothing runs per frame; the next AddTween registers the hook again.
void DropHookWhenIdle(ManagerState& state) {
    if (!state.tweens.empty() || state.hook == 0) return;
    PlayerLoop::RemoveHook(state.hook);
    state.hook = 0;
}

template <class Match>
int KillMatching(Match match, bool complete) {
    // A snapshot: killing runs callbacks, which may add or kill tweens.
    const std::vector<std::shared_ptr<Tween>> tweens = State().tweens;
    int killed = 0;
    for (const std::shared_ptr<Tween>& tween : tweens) {
        // Checked at its turn, not when the snapshot is taken: a tween killed by an earlier one's
        // callback is skipped and not counted.
        if (!tween->IsActive() || !match(*tween)) continue;
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

} // namespace

void TweenManager::AddTween(const std::shared_ptr<Tween>& tween) {
    KILN_ASSERT_MAIN_THREAD();
    if (!tween) throw System::ArgumentNullException("TweenManager.Add: the tween is null");
    ManagerState& state = State();
    // Adding a tween twice would step it twice a frame, so a second add does nothing.
    if (std::find(state.tweens.begin(), state.tweens.end(), tween) != state.tweens.end()) return;
    // A tween made during frame 120 is skipped by an update in frame 120 and first moves in 121.
    tween->m_CreatedFrame = PlayerLoop::IsTicking() ? Time::frameCount() : kOutsideFrame;
    state.tweens.push_back(tween);
    EnsureHook(state);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    KILN_ASSERT_MAIN_THREAD();
    ManagerState& state = State();
    // A callback that calls Update gets nothing; a nested pass would step tweens twice and erase
    // entries under the outer loop.
    if (state.updating) return;
    state.updating = true;
    // Outside a tick this is -2, which matches neither a frame number nor the -1 of tweens added
    // outside one, so none are skipped.
    const int64_t frame = PlayerLoop::IsTicking() ? Time::frameCount() : kOutsideFrame - 1;
    // By index over the tweens present now: the ones added meanwhile wait for the next frame.
    const size_t count = state.tweens.size();
    // The second bound covers a list that shrinks during the pass, as when a callback clears it.
    for (size_t i = 0; i < count && i < state.tweens.size(); ++i) {
        // A copy, not a reference: a callback that adds a tween may reallocate the vector, and the
        // tween must outlive its own step.
        const std::shared_ptr<Tween> tween = state.tweens[i];
        if (tween->m_CreatedFrame == frame) continue;
        tween->Step(deltaTime, unscaledDeltaTime);
    }
    state.updating = false;
    // Done after the pass, so that indexes stay valid while it runs.
    std::erase_if(state.tweens, [](const std::shared_ptr<Tween>& tween) { return !tween->IsActive(); });
    DropHookWhenIdle(state);
}

int TweenManager::Kill(const Ref<Object>& target, bool complete) {
    if (!target) return 0;
    return KillMatching([&](const Tween& tween) { return tween.hasTarget() && tween.target() == target; }, complete);
}

// Ids need not be unique; each active tween with this exact id is killed.
int TweenManager::Kill(std::string_view id, bool complete) {
    return KillMatching([&](const Tween& tween) { return tween.id() == id; }, complete);
}

int TweenManager::KillAll(bool complete) {
    return KillMatching([](const Tween&) { return true; }, complete);
}

// Paused, delayed and completed tweens count too, as long as they are not killed.
bool TweenManager::IsTweening(const Ref<Object>& target) {
    if (!target) return false;
    return std::any_of(State().tweens.begin(), State().tweens.end(), [&](const std::shared_ptr<Tween>& tween) {
        return tween->IsActive() && tween->hasTarget() && tween->target() == target;
    });
}

int TweenManager::TotalActiveTweens() {
    return static_cast<int>(std::count_if(State().tweens.begin(), State().tweens.end(),
                                           [](const std::shared_ptr<Tween>& tween) { return tween->IsActive(); }));
}

// Includes tweens waiting in their delay, but not paused ones or completed ones kept without
// auto-kill.
int TweenManager::TotalPlayingTweens() {
    return static_cast<int>(std::count_if(State().tweens.begin(), State().tweens.end(),
                                           [](const std::shared_ptr<Tween>& tween) { return tween->IsPlaying(); }));
}

// Drops the tweens without killing them, so OnKill is not raised and a pointer held elsewhere
// still reports an active tween.
void TweenManager::ResetForTests() {
    ManagerState& state = State();
    state.tweens.clear();
    if (state.hook != 0) PlayerLoop::RemoveHook(state.hook);
    state.hook = 0;
    state.updating = false;
}

} // namespace KilnEngine::Tweening
