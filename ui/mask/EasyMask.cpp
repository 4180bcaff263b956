/*
 * Keeps up to two materials in step with one sprite and one rectangle, and hands them to the
 * graphics below each attached maskable. Sprite changes go through ApplySprite and movement
 * through UpdateTransform; both write into the existing materials, so graphics already using them
 * need no new assignment. MaskOne and UnmaskOne assign and remove the materials, sharing
 * m_helpList as scratch. Disabling unmasks but keeps the list of maskables, which lets the next
 * enable mask them again.
 */
#include "ui/mask/EasyMask.h"

#include "ui/mask/EasyMaskable.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/ui/Image.h"

#include <algorithm>

using namespace KilnEngine;

namespace UC::EasyMask {

namespace {
// The property ids are looked up by name once, on first use, and reused by every mask.
const int& MaskTexId() {
    static const int id = Shader::PropertyToID("_MaskTex");
    return id;
}
const int& LeftBottomId() {
    static const int id = Shader::PropertyToID("_MaskLeftBottom");
    return id;
}
const int& RightTopId() {
    static const int id = Shader::PropertyToID("_MaskTopRight");
    return id;
}
const int& UVRangeId() {
    static const int id = Shader::PropertyToID("_MaskUVRange");
    return id;
}

// Allocated once and not freed, so no static destructor runs on the references at program exit.
std::vector<Ref<Canvas>>& CanvasScratch() {
    static auto* s_List = new std::vector<Ref<Canvas>>();
    return *s_List;
}

// Compares shader names, not material identity, so a graphic still carrying another EasyMask's
// material counts as masked and can be taken over.
bool IsMaskShader(const Material& material) {
    return material.shaderName() == EasyMask::DEFAULT_MASK_SHADER ||
           material.shaderName() == EasyMask::MASK_SHADER_FOR_ETC1;
}
} // namespace

// A copy makes its own materials when it needs them.
EasyMask::EasyMask(const EasyMask& other) : UIBehaviour(other), m_maskSprite(other.m_maskSprite) {}

EasyMask::~EasyMask() = default;

// Offset and size as fractions of the texture: a 256x128 rectangle at (128, 64) in a 512x256
// texture gives (0.25, 0.25, 0.5, 0.5). A texture with a zero side returns zero rather than
// dividing by it.
Vector4 EasyMask::uvRange() const {
    if (!m_maskSprite) return {};
    const Ref<Texture2D> texture = m_maskSprite->texture();
    if (!texture || texture->width() == 0 || texture->height() == 0) return {};
    const Rect rect = m_maskSprite->textureRect();
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

void EasyMask::ApplySprite(Material& material) const {
    material.SetTexture(MaskTexId(), m_maskSprite ? m_maskSprite->texture() : Ref<Texture2D>());
    material.SetVector(UVRangeId(), uvRange());
}

void EasyMask::set_maskSprite(const Ref<Sprite>& value) {
    m_maskSprite = value;
    // Materials not made yet are skipped; MakeMaterial gives them the current sprite later.
    if (m_maskMaterial) ApplySprite(*m_maskMaterial);
    if (m_maskMaterialETC1) ApplySprite(*m_maskMaterialETC1);
}

Ref<Material> EasyMask::MakeMaterial(const char* shader) {
    Ref<Material> material = Object::Create<Material>(std::string(shader));
    if (m_maskSprite) ApplySprite(*material);
    return material;
}

Ref<Material> EasyMask::maskMaterial() {
    if (!m_maskMaterial) {
        m_maskMaterial = MakeMaterial(DEFAULT_MASK_SHADER);
        // Must follow the assignment, because UpdateTransform writes the corners only to materials
        // the members already hold.
        UpdateTransform();
    }
    return m_maskMaterial;
}

Ref<Material> EasyMask::maskMaterialETC1() {
    if (!m_maskMaterialETC1) {
        m_maskMaterialETC1 = MakeMaterial(MASK_SHADER_FOR_ETC1);
        UpdateTransform();
    }
    return m_maskMaterialETC1;
}

Ref<RectTransform> EasyMask::rectTransform() {
    if (!m_rectTransform) m_rectTransform = GetComponent<RectTransform>();
    return m_rectTransform;
}

Ref<Canvas> EasyMask::rootCanvas() {
    if (m_rootCanvas) return m_rootCanvas;
    std::vector<Ref<Canvas>>& canvases = CanvasScratch();
    // The walk goes on to the top of the hierarchy and each active canvas overwrites the one
    // before, so the outermost wins. When none is found the result stays null and the next call
    // searches again.
    for (Ref<Transform> at = transform(); at; at = at->parent()) {
        at->Owner()->GetComponents<Canvas>(canvases);
        for (const Ref<Canvas>& canvas : canvases)
            if (canvas->isActiveAndEnabled()) m_rootCanvas = canvas;
    }
    // The scratch list is shared by all masks; emptying it keeps it from holding canvas
    // references.
    canvases.clear();
    return m_rootCanvas;
}

void EasyMask::UpdateTransform() {
    const Ref<RectTransform> rect = rectTransform();
    if (!rect) return;
    // Corners 0 and 2 are the bottom-left and top-right; these two opposite corners are all the
    // shader receives.
    rect->GetWorldCorners(m_worldCorner);
    Vector3 leftBottom = m_worldCorner[0];
    Vector3 rightTop = m_worldCorner[2];
    // Without a canvas the corners stay in world space.
    if (const Ref<Canvas> root = rootCanvas()) {
        leftBottom = root->transform()->InverseTransformPoint(leftBottom);
        rightTop = root->transform()->InverseTransformPoint(rightTop);
    }
    const Vector4 lb(leftBottom.x, leftBottom.y, leftBottom.z, 0.0f);
    const Vector4 rt(rightTop.x, rightTop.y, rightTop.z, 0.0f);
    for (const Ref<Material>& material : {m_maskMaterial, m_maskMaterialETC1}) {
        if (!material) continue;
        material->SetVector(LeftBottomId(), lb);
        material->SetVector(RightTopId(), rt);
    }
}

void EasyMask::MaskOne(const EasyMaskable& maskable) {
    maskable.GetComponentsInChildren<UI::MaskableGraphic>(true, m_helpList);
    for (const Ref<UI::MaskableGraphic>& graphic : m_helpList) {
        const Ref<Material> current = graphic->material();
        // Only graphics with no material, the default one or a mask material go on; a custom
        // material would otherwise be lost.
        if (current && current != graphic->defaultMaterial() && !IsMaskShader(*current)) continue;
        const Ref<UI::Image> image = graphic.Cast<UI::Image>();
        const bool alphaSplit = image && image->sprite() && image->sprite()->associatedAlphaSplitTexture();
        // The getters create on demand, so the ETC1 material exists only once a split-alpha image,
        // or an outside caller, asks for it.
        graphic->set_material(alphaSplit ? maskMaterialETC1() : maskMaterial());
    }
    m_helpList.clear();
}

void EasyMask::UnmaskOne(const EasyMaskable& maskable) {
    maskable.GetComponentsInChildren<UI::MaskableGraphic>(true, m_helpList);
    for (const Ref<UI::MaskableGraphic>& graphic : m_helpList) {
        const Ref<Material> current = graphic->assignedMaterial();
        // The null test matters: a material not made yet is null too and would equal an unassigned
        // one. Materials of other masks are left in place.
        if (current && (current == m_maskMaterial || current == m_maskMaterialETC1)) graphic->set_material(nullptr);
    }
    m_helpList.clear();
}

void EasyMask::Attach(const Ref<EasyMaskable>& maskable) {
    if (!maskable) return;
    // Attaching again adds no second entry but still runs MaskOne, which picks up graphics added
    // to the subtree since.
    if (std::find(_allMaskables.begin(), _allMaskables.end(), maskable) == _allMaskables.end())
        _allMaskables.push_back(maskable);
    MaskOne(*maskable);
}

void EasyMask::Dettach(const Ref<EasyMaskable>& maskable) {
    std::erase_if(_allMaskables, [&maskable](const Ref<EasyMaskable>& each) {
        return std::equal_to<Ref<EasyMaskable>>()(each, maskable);
    });
    if (maskable) UnmaskOne(*maskable);
}

void EasyMask::ForceMaskAll() {
    if (m_maskMaterial) ApplySprite(*m_maskMaterial);
    if (m_maskMaterialETC1) ApplySprite(*m_maskMaterialETC1);
    // Entries whose maskable is gone are passed over, not removed.
    for (const Ref<EasyMaskable>& maskable : _allMaskables)
        if (maskable) MaskOne(*maskable);
}

void EasyMask::ForceUnMaskAll() {
    for (const Ref<EasyMaskable>& maskable : _allMaskables)
        if (maskable) UnmaskOne(*maskable);
}

void EasyMask::Refresh() {
    // Existing materials get their corners first; those first made during the masking get theirs
    // from the getter.
    UpdateTransform();
    ForceMaskAll();
}

void EasyMask::OnEnable() { Refresh(); }
void EasyMask::OnTransformParentChanged() { Refresh(); }
void EasyMask::OnRectTransformDimensionsChange() { Refresh(); }
void EasyMask::OnDisable() { ForceUnMaskAll(); }
// Only drops the cached canvas; the next UpdateTransform finds the new one.
void EasyMask::OnCanvasHierarchyChanged() { m_rootCanvas = nullptr; }

void EasyMask::OnDestroy() {
    // The mask created these materials, so it destroys them itself.
    if (m_maskMaterial) Object::Destroy(m_maskMaterial);
    if (m_maskMaterialETC1) Object::Destroy(m_maskMaterialETC1);
    _allMaskables.clear();
}

void EasyMask::Update() {
    const Ref<Transform> own = transform();
    if (!own->hasChanged()) return;
    UpdateTransform();
    // Resetting the flag keeps later frames from recomputing the corners until the transform
    // changes again.
    own->set_hasChanged(false);
}

void EasyMask::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void EasyMask::RegisterSerialization() {
    using S = ComponentSerialization;
    // Only the sprite is registered, with its setter, so a value set through it also reaches
    // existing materials.
    S::Register<EasyMask>(TypeName, S::Field<EasyMask>("m_maskSprite", &EasyMask::maskSprite, &EasyMask::set_maskSprite));
}

} // namespace UC::EasyMask
