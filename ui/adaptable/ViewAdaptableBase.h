#pragma once
// ViewAdaptableBase: adapts once when started and again in any frame the
// screen's orientation or size differs from the cached one. The cached size
// falls back to the design resolution (750 x 1334) when the screen reports
// none.

#include "ui/adaptable/IViewAdaptable.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/RectTransform.h"

#include <optional>

namespace UC::Adaptable {

class ViewAdaptableBase : public KilnEngine::MonoBehaviour, public IViewAdaptable {
public:
    static constexpr const char* TypeName = "UC.Adaptable.ViewAdaptableBase";
    static constexpr int REF_RESOLUTION_X = 750;
    static constexpr int REF_RESOLUTION_Y = 1334;

    std::optional<KilnEngine::ScreenOrientation> Orientation();
    int ScreenWidth();
    int ScreenHeight();
    // Made to fill its parent on first access.
    KilnEngine::Ref<KilnEngine::RectTransform> ThisRt();
    bool IsDirty() const;
    // The canvas size a screen of that size gets under the design
    // resolution: matching height when the screen is wider than it, width
    // otherwise.
    static KilnEngine::Vector2 GetCanvasSize(int screenWidth, int screenHeight);

    void Start() override;
    void Update() override;

protected:
    std::optional<KilnEngine::ScreenOrientation> m_Orientation;
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;

private:
    void AdaptNow();

    KilnEngine::Ref<KilnEngine::RectTransform> m_ThisRt;
};

} // namespace UC::Adaptable
