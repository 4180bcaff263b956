#pragma once
// UIGray: the grey state of a subtree, on its root. Grey-on puts a
// GrayRecorder on every graphic of the subtree (inactive ones included) and
// greys it; grey-off lets those recorders restore. Setting the same state
// again does nothing unless forceRefresh, which restores and greys afresh
// (picking up graphics added since).

#include "ui/gray/GrayRecorder.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"

#include <vector>

namespace UC {

class UIGray : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.UIGray";

    // The object's UIGray, added for a grey-on; grey-off on an object
    // without one adds nothing.
    static void SetGray(const KilnEngine::Ref<KilnEngine::SceneObject>& obj, bool isGray, bool forceRefresh);
    void SetGray(bool isGray, bool forceRefresh);
    bool isGray() const noexcept { return _isGray; }

    void OnDestroy() override;

private:
    bool _isGray = false;
    std::vector<KilnEngine::Ref<GrayRecorder>> _recorders;
};

} // namespace UC
