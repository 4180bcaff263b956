#pragma once
// The graphic raycaster UICanvas adds: the toolkit's, with SetMaskLayer.

#include "kiln/engine/ui/GraphicRaycaster.h"

namespace GameKits {

class UIGraphicRaycaster : public KilnEngine::UI::GraphicRaycaster {
public:
    static constexpr const char* TypeName = "UIGraphicRaycaster";

    // Sets the blocking mask to the given layer mask.
    void SetMaskLayer(int layer) { set_blockingMask(layer); }
};

} // namespace GameKits
