#pragma once
// UC.EasyMask.EasyMaskable: puts its subtree under the nearest EasyMask on
// its object or above it, following moves: started, enabled or moved, it
// leaves its old mask for the new one (or for none); disabled or destroyed,
// it leaves its mask.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace UC::EasyMask {

class EasyMask;

class EasyMaskable : public KilnEngine::EventSystems::UIBehaviour {
public:
    static constexpr const char* TypeName = "UC.EasyMask.EasyMaskable";

    EasyMaskable() = default;
    EasyMaskable(const EasyMaskable& other);
    ~EasyMaskable() override;

    KilnEngine::Ref<EasyMask> attachedMask() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

private:
    void FindMask();
    void Leave();

    KilnEngine::Ref<EasyMask> m_attachedMask;
};

} // namespace UC::EasyMask
