#pragma once
// SpriteState: the sprites a selectable's sprite-swap transition shows per
// state (normal shows the image's own sprite).

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Sprite.h"

namespace KilnEngine::UI {

struct SpriteState {
    Ref<Sprite> highlightedSprite;
    Ref<Sprite> pressedSprite;
    Ref<Sprite> selectedSprite;
    Ref<Sprite> disabledSprite;
};

} // namespace KilnEngine::UI
