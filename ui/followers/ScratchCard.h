#pragma once
// UC.ScratchCard: a scratch-off surface. While scripts mark a frame as
// drawn, a brush mark (drawn by `camera` into `rt`) follows the first touch,
// leaving a new mark only once it is `distance` away from the last one;
// Clean shows the wiping object for one frame; the automatic wiper sweeps
// along its local x on request.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/RenderTexture.h"

namespace UC {

class ScratchCard : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.ScratchCard";
    static constexpr float WiperStartX = -11.0f;

    void Clean();
    void AutoScratch(float time);
    void AutoScratchSetPosX(float start, float end, float time);

    void Update() override;
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::SceneObject> brush;
    KilnEngine::Ref<KilnEngine::SceneObject> clean;
    KilnEngine::Ref<KilnEngine::SceneObject> autoWiper;
    KilnEngine::Ref<KilnEngine::RenderTexture> rt;
    KilnEngine::Ref<KilnEngine::Camera> camera;
    float distance = 0.0f;
    bool isDraw = false;
    bool IsClean = false;
    KilnEngine::Ref<KilnEngine::Material> ScratchMaterial;

    KilnEngine::Vector3 tempVector3;
    KilnEngine::Vector3 lastPos;
    KilnEngine::Vector3 mousePos;

private:
    void PutWiperAt(float x);
};

} // namespace UC
