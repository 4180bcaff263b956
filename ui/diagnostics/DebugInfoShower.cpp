/*
 * Keeps a single debug overlay, loaded on demand, and refreshes its labels while it is active. The
 * static calls share one record: Show starts the load, OnPrefabLoaded instantiates the prefab and
 * applies the last wish, and from then on Show and Hide just switch the object on and off. The
 * component's own work starts in Update, which polls the network manager for the delay and
 * averages frames into a rate. The delay label stays as it is until NetMgr has been given a
 * manager.
 */
#include "ui/diagnostics/DebugInfoShower.h"

#include "ui/seams/UIAssetLoader.h"

#include "client/gameserver/NetworkManager.h"
#include "foundation/ui/SceneRoot.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

namespace {

struct OverlayStatics {
    Ref<DebugInfoShower> instance;
    Ref<Manager::NetworkManager> netMgr;
    bool loading = false;
    // What the last Show or Hide asked for while the prefab loads.
    bool wantShown = false;
    // Tells a load started before a test reset from the current one.
    uint64_t generation = 0;
};

// Leaked so no handle is released after the engine is gone.
OverlayStatics& Statics() {
    static auto* s_Statics = new OverlayStatics();
    return *s_Statics;
}

void SetActive(const Ref<DebugInfoShower>& overlay, bool active) {
    if (DebugInfoShower* shower = overlay.TryGet()) shower->gameObject()->SetActive(active);
}

void OnPrefabLoaded(uint64_t generation, const Ref<Prefab>& prefab) {
    OverlayStatics& statics = Statics();
    // A stale load must leave before the next line, or it would clear the loading flag that
    // belongs to a newer load.
    if (generation != statics.generation) return;
    // Cleared ahead of the failure checks, so that after a failed load the next Show can start
    // another.
    statics.loading = false;
    const Prefab* source = prefab.TryGet();
    if (!source || statics.instance) return;
    Ref<RectTransform> root = SceneRoot::CanvasRoot();
    Ref<SceneObject> go = source->Instantiate(root ? root->transform() : Ref<Transform>());
    if (!go) return;
    statics.instance = go->GetComponent<DebugInfoShower>();
    if (!statics.instance) {
        Debug::LogError(std::string("DebugInfoShower.Show, no DebugInfoShower on ") + DebugInfoShower::PrefabPath);
        return;
    }
    go->SetActive(statics.wantShown);
}

} // namespace

Ref<Manager::NetworkManager>& DebugInfoShower::NetMgr() { return Statics().netMgr; }
Ref<DebugInfoShower> DebugInfoShower::_instance() { return Statics().instance; }
bool DebugInfoShower::IsLoading() { return Statics().loading; }

void DebugInfoShower::Show() {
    KILN_ASSERT_MAIN_THREAD();
    OverlayStatics& statics = Statics();
    if (statics.instance) {
        SetActive(statics.instance, true);
        return;
    }
    // Set before the loading check, so a Show during a load still overrides an earlier Hide.
    statics.wantShown = true;
    if (statics.loading) return;
    // Raised before Load is called: if the callback ran inside that call, raising the flag
    // afterwards would leave it stuck at true.
    statics.loading = true;
    const uint64_t generation = statics.generation;
    UC::Seams::UIAssetLoader::Load<Prefab>(PrefabPath, Assets::AssetCacheLevel::Resident,
                                           System::Action<Ref<Prefab>>([generation](Ref<Prefab> prefab) {
                                               OnPrefabLoaded(generation, prefab);
                                           }));
}

void DebugInfoShower::Hide() {
    OverlayStatics& statics = Statics();
    // Recorded even when there is no overlay yet, so that a load in progress ends with it hidden.
    statics.wantShown = false;
    SetActive(statics.instance, false);
}

bool DebugInfoShower::ShowOrHide() {
    const DebugInfoShower* overlay = Statics().instance.TryGet();
    // During a load there is no instance, so each toggle then counts as a Show and returns true.
    if (overlay && overlay->gameObject()->activeSelf()) {
        Hide();
        return false;
    }
    Show();
    return true;
}

void DebugInfoShower::ResetForTests() {
    OverlayStatics& statics = Statics();
    statics.instance = nullptr;
    statics.netMgr = nullptr;
    statics.loading = false;
    statics.wantShown = false;
    ++statics.generation;
}

void DebugInfoShower::Awake() {
    if (UI::Text* fps = _txtFps.TryGet()) fps->set_text(kNoneText);
    if (UI::Text* delay = _txtDelay.TryGet()) delay->set_text(kNoneText);
}

void DebugInfoShower::Update() {
    UpdateDelay();
    UpdateFps(Time::unscaledDeltaTime());
}

void DebugInfoShower::UpdateDelay() {
    const Manager::NetworkManager* net = Statics().netMgr.TryGet();
    if (!net) return;
    const int32_t delay = net->HeartBeatDurationMs();
    // _lastDelayMs starts at 0, so a first reading of 0 leaves the label at its NONE text.
    if (delay == _lastDelayMs) return;
    _lastDelayMs = delay;
    if (UI::Text* text = _txtDelay.TryGet()) text->set_text(std::to_string(delay) + "ms");
    if (UI::Image* image = _imgDelay.TryGet()) image->set_color(_goodColor);
}

void DebugInfoShower::UpdateFps(float frameSeconds) {
    _accumTime += frameSeconds;
    ++_accumFrames;
    // No rate from no time: frames of zero length go on accumulating.
    if (_accumTime < _interval || !(_accumTime > 0.0f)) return;
    // The rate is an average over the whole interval, not the last frame's: 10 frames totalling
    // 0.5 s give 20.
    _currentFPS = static_cast<float>(_accumFrames) / _accumTime;
    _accumTime = 0.0f;
    _accumFrames = 0;
    if (UI::Text* text = _txtFps.TryGet())
        text->set_text(std::to_string(static_cast<int64_t>(std::floor(_currentFPS))) + "FPS");
    // The ramp is measured from zero, not from 15, so the colour jumps at the threshold: 14 gives
    // 0, 15 gives 0.625, 20 gives about 0.83, and 24 or more gives 1.
    const float t = _currentFPS < kBadBelowFps ? 0.0f : std::min(_currentFPS / kGoodFromFps, 1.0f);
    if (UI::Image* image = _imgFps.TryGet()) image->set_color(Color::Lerp(_badColor, _goodColor, t));
}

void DebugInfoShower::RemapReferences(const ObjectRemap& remap) {
    MonoBehaviour::RemapReferences(remap);
    ComponentSerialization::RemapReferences(*this, remap);
}

void DebugInfoShower::RegisterSerialization() {
    using S = ComponentSerialization;
    using T = DebugInfoShower;
    // Covers the widget references, the two colours and the interval; the frame counters and last
    // delay are left out because they are running state.
    S::Register<T>(TypeName, S::Field<T>("_imgFps", &T::_imgFps), S::Field<T>("_txtFps", &T::_txtFps),
                   S::Field<T>("_imgDelay", &T::_imgDelay), S::Field<T>("_txtDelay", &T::_txtDelay),
                   S::Field<T>("_goodColor", &T::_goodColor), S::Field<T>("_badColor", &T::_badColor),
                   S::Field<T>("_interval", &T::_interval));
}

} // namespace KilnEngine
