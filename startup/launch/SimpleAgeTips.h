#pragma once
// SimpleAgeTips: the age-rating notice. Show() puts an instance of the
// packaged prefab "AgeTips" under the scene's canvas root, adds this
// component and shows it; a click on its full-screen child button
// "_AnyClickClose" closes (destroys) the notice.
//
// Main thread only.

#include "kiln/engine/MonoBehaviour.h"

class SimpleAgeTips : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "SimpleAgeTips";
    static constexpr const char* CloseButtonName = "_AnyClickClose";

    SimpleAgeTips() = default;
    SimpleAgeTips(const SimpleAgeTips& other) : KilnEngine::MonoBehaviour(other) {}

    // The shown notice; null when the prefab is missing (logged).
    static KilnEngine::Ref<SimpleAgeTips> Show();

    void Awake() override;
};
