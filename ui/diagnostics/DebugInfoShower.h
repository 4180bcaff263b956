#pragma once
// DebugInfoShower: the overlay with the frame rate and the game
// connection's latest heartbeat duration.
//
// - Show loads "Prefabs/module/develop/DebugInfo.prefab" through the asset
//   manager (resident) once and puts it under the scene's canvas root; while
//   that load runs, further Shows start nothing, and the last Show or Hide
//   decides whether the overlay is active when it arrives.
// - Each frame while active (unscaled time): the delay label follows
//   NetMgr's HeartBeatDurationMs when it changed ("<n>ms", good colour);
//   every _interval seconds the rate ("<whole>FPS") and its colour, from
//   _badColor (below 15 per second) towards _goodColor (24 and more).
//
// Main thread only.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"

#include <cstdint>

namespace Manager {
class NetworkManager;
}

namespace KilnEngine {

namespace UI {
class Image;
class Text;
} // namespace UI

class DebugInfoShower : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.DebugInfoShower";
    static constexpr const char* PrefabPath = "Prefabs/module/develop/DebugInfo.prefab";
    static constexpr const char* kNoneText = "NONE";
    static constexpr float kBadBelowFps = 15.0f;
    static constexpr float kGoodFromFps = 24.0f;

    // ---- statics ----
    static void Show();
    static void Hide();
    // Hides an active overlay (false); otherwise shows it (true).
    static bool ShowOrHide();
    static Ref<Manager::NetworkManager>& NetMgr();
    static Ref<DebugInfoShower> _instance();
    // A load of the prefab is running.
    static bool IsLoading();
    static void ResetForTests();

    // ---- template fields ----
    Ref<UI::Image> _imgFps;
    Ref<UI::Text> _txtFps;
    Ref<UI::Image> _imgDelay;
    Ref<UI::Text> _txtDelay;
    Color _goodColor = Color::green();
    Color _badColor = Color::red();
    float _interval = 0.5f;

    float currentFPS() const noexcept { return _currentFPS; }

    void Awake() override;
    void Update() override;

    static void RegisterSerialization();

protected:
    void RemapReferences(const ObjectRemap& remap) override;

private:
    void UpdateDelay();
    void UpdateFps(float frameSeconds);

    int32_t _lastDelayMs = 0;
    float _accumTime = 0.0f;
    int32_t _accumFrames = 0;
    float _currentFPS = 0.0f;
};

} // namespace KilnEngine
