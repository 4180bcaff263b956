/*
 * The first SetClip that finds a graphic with a material swaps in a private copy, so clip values
 * do not reach other users of the source material; later calls only rewrite that copy.
 */
#include "ui/framework/GraphicAddtiveClip.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Graphic.h"

namespace LuaFramework {

using namespace KilnEngine;

void GraphicAddtiveClip::SetClip(float x1, float y1, float x2, float y2) {
    // Stays empty when no graphic or material was found, so the next call tries again.
    if (!m_CloneMaterial) {
        const Ref<UI::Graphic> graphic = GetComponent<UI::Graphic>();
        if (!graphic) return;
        const Ref<Material> source = graphic->material();
        if (!source) return;
        m_CloneMaterial = Object::Create<Material>(*source);
        graphic->set_material(m_CloneMaterial);
    }
    WriteClip(*m_CloneMaterial, x1, y1, x2, y2);
}

} // namespace LuaFramework
