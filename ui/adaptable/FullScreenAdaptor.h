#pragma once
// FullScreenAdaptor: stretches or scales a rectangle to the root canvas by
// one of six rules, from the size authored when it woke (its anchors go to
// the centre then). `_dontChangeIfEnough` never shrinks below the authored
// size (all rules but BotnUniform, which always covers the canvas);
// `_adaptByScale` applies the result as a local scale instead of a size.
// Runs when started and whenever the root canvas is resized. Without a
// canvas root, or with a zero-sized one, it leaves the rectangle alone.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/RectTransform.h"

namespace UC::Adaptable {

class FullScreenAdaptor : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Adaptable.FullScreenAdaptor";

    enum class AdaptType {
        Width = 0,
        Height = 1,
        BothWidthAndHeight = 2,
        WidthUniform = 3,
        HeightUniform = 4,
        BotnUniform = 5,
    };

    void Adapt();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    AdaptType _adaptType = AdaptType::BotnUniform;
    bool _dontChangeIfEnough = false;
    bool _adaptByScale = false;

    static void RegisterSerialization();

private:
    KilnEngine::Vector2 _regionSize;
    KilnEngine::Ref<KilnEngine::RectTransform> _rectTransform;
};

} // namespace UC::Adaptable
