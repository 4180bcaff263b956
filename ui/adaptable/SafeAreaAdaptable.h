#pragma once
// SafeAreaAdaptable: moves a panel's edges inward by the notch height, and
// the static notch query the other adapters use.
//
// GetNotchHeight: a fixed 60 design units whenever a positive inset is found
// (the SDK safe rectangle's top inset in SDK mode, else the engine's safe
// area, else BackupSafeAreaFunc); a negative inset is passed on unchanged; a
// simulated height other than -1 replaces all of it.
//
// The authored offsets are taken when the component wakes and every
// adaptation starts from them, so repeats never accumulate.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/RectTransform.h"

namespace UC::Adaptable {

class SafeAreaAdaptable : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Adaptable.SafeAreaAdaptable";
    static constexpr float NotchClearance = 60.0f;

    enum class AdaptType { NotchSide = 0, BothSide = 1 };

    static inline float simulateNotchHeight = -1.0f;
    static inline System::Func<float> BackupSafeAreaFunc;

    static float GetNotchHeight();
    static float GetTopNotchOffset() { return 0.0f; }

    void Adapt();
    AdaptType adaptType() const noexcept { return _adaptType; }
    void set_adaptType(AdaptType value) noexcept { _adaptType = value; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    System::Action<> OnAfterAdapted;
    AdaptType _adaptType = AdaptType::BothSide;

    static void RegisterSerialization();
    static void ResetForTests();

private:
    void OnResized(int width, int height);
    System::Action<> AdaptHandler();
    System::Action<int, int> ResizeHandler();

    KilnEngine::Ref<KilnEngine::RectTransform> _rectTrans;
    KilnEngine::Vector2 _regionMin;
    KilnEngine::Vector2 _regionMax;
};

} // namespace UC::Adaptable
