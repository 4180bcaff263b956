#pragma once
// UIScaler: on a notched screen whose usable area is wider than 3:4, shrinks
// a subtree uniformly until it is exactly 3:4; screens without a notch keep
// the authored scale (captured on first use). The usable height leaves out
// the notch once when the panel moves only its notched side, else twice.

#include "ui/adaptable/SafeAreaAdaptable.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Vector3.h"

namespace UC::Adaptable {

class UIScaler : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Adaptable.UIScaler";

    void UpdateScale();

    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;

    KilnEngine::Ref<KilnEngine::Transform> _scalerTrans;
    KilnEngine::Ref<SafeAreaAdaptable> _safeArea;
    bool _effectByRegionScale = false;

    static void RegisterSerialization();

private:
    void OnResized(int width, int height);

    KilnEngine::Vector3 _regionScale = KilnEngine::Vector3::one();
    bool _isInit = false;
};

} // namespace UC::Adaptable
