/*
 * Remembers one rectangle and writes it into the materials of the renderers collected by
 * UpdateRenderers and of the mesh renderer beside the skeleton. SetClip stores the rectangle
 * before applying it, so a renderer list built later or a skeleton rebuild can replay it. Awake
 * subscribes to the rebuild event and OnDestroy unsubscribes.
 */
#include "ui/framework/GroupClip.h"

#include "kiln/engine/SceneObject.h"

namespace LuaFramework {

using namespace KilnEngine;

void GroupClip::Awake() {
    _torvelRenderer = GetComponent<Skeletal::SkeletonAnimation>();
    if (!_torvelRenderer) return;
    _meshRendererInTorvel = GetComponent<MeshRenderer>();
    // An existing action means the subscription was already made; adding it again would run the
    // handler twice for each rebuild.
    if (m_OnRebuilt) return;
    const Ref<GroupClip> self(this);
    m_OnRebuilt = System::Action<Skeletal::SkeletonAnimation&>([self](Skeletal::SkeletonAnimation&) {
        if (self) self->OnSkeletonRebuilt();
    });
    _torvelRenderer->OnMeshAndMaterialsUpdated += m_OnRebuilt;
}

void GroupClip::Start() { UpdateRenderers(); }

void GroupClip::OnDestroy() {
    if (_torvelRenderer && m_OnRebuilt) _torvelRenderer->OnMeshAndMaterialsUpdated -= m_OnRebuilt;
    AdditiveClipBase::OnDestroy();
}

void GroupClip::UpdateRenderers() {
    _renderers.clear();
    if (Owner()) Owner()->GetComponentsInChildren<Renderer>(true, _renderers);
    // Replays the stored rectangle, so newly found renderers are clipped without waiting for the
    // container to report again.
    SetClip(_lastClipX1, _lastClipY1, _lastClipX2, _lastClipY2);
}

void GroupClip::ApplyLast(Material& material) const {
    WriteClip(material, _lastClipX1, _lastClipY1, _lastClipX2, _lastClipY2);
}

void GroupClip::ResetClip(const std::vector<Ref<Material>>& materials) {
    for (const Ref<Material>& copy : materials)
        if (Material* material = copy.TryGet()) WriteClip(*material, -kReset, -kReset, kReset, kReset);
}

void GroupClip::SetClip(float x1, float y1, float x2, float y2) {
    _lastClipX1 = x1;
    _lastClipY1 = y1;
    _lastClipX2 = x2;
    _lastClipY2 = y2;
    for (const Ref<Renderer>& renderer : _renderers) {
        Renderer* alive = renderer.TryGet();
        if (!alive) continue;
        alive->GetMaterials(_helpList);
        for (const Ref<Material>& copy : _helpList)
            if (Material* material = copy.TryGet()) ApplyLast(*material);
        // The scratch list is shared with ResetAll and emptied after each renderer, so it keeps no
        // material references between calls.
        _helpList.clear();
    }
}

void GroupClip::OnSkeletonRebuilt() {
    // Must come before the list is refilled, because the old materials cannot be reached
    // afterwards. A material that is still in use gets the last rectangle back in the loop below.
    ResetClip(_torvelMaterials);
    _torvelMaterials.clear();
    if (MeshRenderer* mesh = _meshRendererInTorvel.TryGet()) mesh->GetMaterials(_torvelMaterials);
    for (const Ref<Material>& copy : _torvelMaterials)
        if (Material* material = copy.TryGet()) ApplyLast(*material);
}

// The remembered rectangle is kept, so a later UpdateRenderers or skeleton rebuild clips again.
void GroupClip::ResetAll() {
    for (const Ref<Renderer>& renderer : _renderers) {
        Renderer* alive = renderer.TryGet();
        if (!alive) continue;
        alive->GetMaterials(_helpList);
        ResetClip(_helpList);
        _helpList.clear();
    }
    ResetClip(_torvelMaterials);
    _torvelMaterials.clear();
}

} // namespace LuaFramework
