/*
 * Feeds two fill fractions to a graphic's shader through vertex data instead of material
 * properties, so graphics that share one material can show different fills. The setters store a
 * value and call Refresh, and ModifyMesh writes the stored pair into the mesh. Awake supplies the
 * material, from the field or by loading it, and turns on the canvas channel that carries uv1.
 */
#include "ui/effects/BoomBlood.h"

#include "ui/seams/UIAssetLoader.h"

#include "kiln/engine/ui/AdditionalCanvasShaderChannels.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

void BoomBlood::set_RedFill(float value) {
    m_redFill = value;
    Refresh();
}

void BoomBlood::set_BlueFill(float value) {
    m_blueFill = value;
    Refresh();
}

void BoomBlood::Awake() {
    if (m_mat) {
        if (const Ref<UI::Graphic> target = graphic()) target->set_material(m_mat);
    } else {
        const Ref<BoomBlood> self(this);
        UC::Seams::UIAssetLoader::Load<Material>(kMaterialPath, Assets::AssetCacheLevel::Resident,
                                                 System::Action<Ref<Material>>([self](Ref<Material> material) {
                                                     // The load may finish after this component is gone,
                                                     // so the callback asks the Ref again instead of
                                                     // holding a raw pointer.
                                                     BoomBlood* live = self.TryGet();
                                                     if (!live || !material) return;
                                                     live->m_mat = material;
                                                     if (const Ref<UI::Graphic> g = live->graphic()) g->set_material(material);
                                                 }));
    }
    const Ref<UI::Graphic> target = graphic();
    if (const Ref<Canvas> canvas = target ? target->canvas() : Ref<Canvas>()) {
        const AdditionalCanvasShaderChannels present = canvas->additionalShaderChannels();
        if (!HasChannel(present, AdditionalCanvasShaderChannels::TexCoord1))
            canvas->set_additionalShaderChannels(present | AdditionalCanvasShaderChannels::TexCoord1);
    }
}

void BoomBlood::ModifyMesh(UI::VertexHelper& vertices) {
    const Ref<UI::Graphic> target = graphic();
    if (!target || !target->canvas()) return;
    UIMeshStreams& mesh = vertices.streamsForWrite();
    // Replaces whatever uv1 held, with red in x and blue in y.
    mesh.uv1.assign(mesh.vertexCount(), Vector4(m_redFill, m_blueFill, 0.0f, 0.0f));
}
