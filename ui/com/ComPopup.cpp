/*
 * Sizes the popup's background once, on waking, from its style; a style changed later resizes
 * nothing here, and an unlisted value keeps the existing size.
 */
#include "ui/com/ComPopup.h"

#include "kiln/engine/ui/RectTransform.h"

using namespace KilnEngine;

namespace UC::Com {

void ComPopup::Awake() {
    if (!_background) return;
    constexpr float kWidth = 708.0f;
    switch (style) {
    case PopupSize::Big: _background->set_sizeDelta(Vector2(kWidth, 1048.0f)); break;
    case PopupSize::Normal: _background->set_sizeDelta(Vector2(kWidth, 888.0f)); break;
    case PopupSize::Small: _background->set_sizeDelta(Vector2(kWidth, 622.0f)); break;
    }
}

} // namespace UC::Com
