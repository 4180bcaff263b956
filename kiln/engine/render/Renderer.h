#pragma once
// Renderer: the base of components that draw something in the world
// (sprites, lines, meshes). Renderers sort by sorting layer, then
// sortingOrder (clamped to 16 bits), then hierarchy; those under a
// Rendering::SortingGroup sort as that group among the others.
//
// Materials: sharedMaterials are the assets it draws with; `material` /
// `materials` give copies of its own, made on first use (named
// "<name> (Instance)") and used from then on. A property block's values
// override the materials' when it draws.

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/render/MaterialPropertyBlock.h"
#include "kiln/engine/render/SortingLayer.h"

#include <string>
#include <vector>

namespace KilnEngine {

class Material;

class Renderer : public Behaviour, public SortingPlace {
public:
    static constexpr const char* TypeName = "KilnEngine.Renderer";

    Ref<Material> sharedMaterial() const;
    void set_sharedMaterial(const Ref<Material>& value);
    std::vector<Ref<Material>> sharedMaterials() const { return m_Materials; }
    void set_sharedMaterials(std::vector<Ref<Material>> value);
    void GetSharedMaterials(std::vector<Ref<Material>>& out) const { out = m_Materials; }
    // Its own copy of the first material (made on first use).
    Ref<Material> material();
    void set_material(const Ref<Material>& value) { set_sharedMaterial(value); }
    std::vector<Ref<Material>> materials();
    void set_materials(std::vector<Ref<Material>> value) { set_sharedMaterials(std::move(value)); }
    // As materials (copies made where missing), into `out`.
    void GetMaterials(std::vector<Ref<Material>>& out);
    // Whether it draws with exactly `list` (the same objects, in order), so a
    // caller can skip assigning a list it already holds.
    bool HoldsMaterials(const std::vector<Ref<Material>>& list) const;

    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_Block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = m_Block; }
    bool HasPropertyBlock() const noexcept { return !m_Block.isEmpty(); }
    const MaterialPropertyBlock& propertyBlock() const noexcept { return m_Block; }

    // Enabled on an active object.
    bool isVisible() const;
    // The world box around what it draws (local box through the transform).
    Bounds bounds() const;
    virtual Bounds localBounds() const { return Bounds(); }

protected:
    Renderer() = default;
    Renderer(const Renderer& other);

private:
    Ref<Material> Instance(size_t index);

    std::vector<Ref<Material>> m_Materials;
    std::vector<bool> m_Instanced;
    MaterialPropertyBlock m_Block;
};

} // namespace KilnEngine
