#pragma once
// UC.Com.ComPopup: a popup frame of one of three fixed sizes, given to its
// background when it wakes.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

namespace KilnEngine {
class RectTransform;
}

namespace UC::Com {

class ComPopup : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Com.ComPopup";

    enum class PopupSize { Big = 0, Normal = 1, Small = 2 };

    void Awake() override;

    PopupSize style = PopupSize::Normal;
    KilnEngine::Ref<KilnEngine::RectTransform> _background;
};

} // namespace UC::Com
