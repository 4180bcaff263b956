/*
 * Keeps a renderer's material list and answers what it draws with, whether it shows and what world
 * box it fills. m_Instanced runs parallel to m_Materials and marks the slots that already hold
 * this renderer's own copy. The shared setters replace materials and clear those marks, while the
 * instancing getters go through Instance, which fills a slot on first use.
 */
#include "kiln/engine/render/Renderer.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/Material.h"

namespace KilnEngine {

// The marks start false although the materials are the source's, so the new renderer makes its own
// copies instead of changing the source's instances.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      SortingPlace(other),
      m_Materials(other.m_Materials),
      m_Instanced(other.m_Materials.size(), false),
      m_Block(other.m_Block) {}

Ref<Material> Renderer::sharedMaterial() const { return m_Materials.empty() ? Ref<Material>() : m_Materials.front(); }

void Renderer::set_sharedMaterial(const Ref<Material>& value) {
    if (m_Materials.empty()) {
        m_Materials.push_back(value);
        m_Instanced.push_back(false);
    } else {
        m_Materials.front() = value;
        m_Instanced.front() = false;
    }
}

void Renderer::set_sharedMaterials(std::vector<Ref<Material>> value) {
    m_Materials = std::move(value);
    m_Instanced.assign(m_Materials.size(), false);
}

// Returns the slot's own copy, making it if needed; an index past the end or a dead material gives
// a null Ref. The copy replaces the shared material in the slot, so sharedMaterial returns it from
// then on.
Ref<Material> Renderer::Instance(size_t index) {
    if (index >= m_Materials.size()) return {};
    if (m_Instanced[index] && m_Materials[index]) return m_Materials[index];
    const Material* shared = m_Materials[index].TryGet();
    if (!shared) return {};
    Ref<Material> copy = Object::Create<Material>(*shared);
    copy->set_name(shared->name() + " (Instance)");
    m_Materials[index] = copy;
    m_Instanced[index] = true;
    return copy;
}

Ref<Material> Renderer::material() { return Instance(0); }

std::vector<Ref<Material>> Renderer::materials() {
    for (size_t i = 0; i < m_Materials.size(); ++i) Instance(i);
    return m_Materials;
}

void Renderer::GetMaterials(std::vector<Ref<Material>>& out) {
    // Into the caller's storage, so a list it reuses allocates nothing.
    for (size_t i = 0; i < m_Materials.size(); ++i) Instance(i);
    out.assign(m_Materials.begin(), m_Materials.end());
}

bool Renderer::HoldsMaterials(const std::vector<Ref<Material>>& list) const {
    if (list.size() != m_Materials.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Handle() != m_Materials[i].Handle()) return false;
    return true;
}

bool Renderer::isVisible() const { return enabled() && Owner() && Owner()->activeInHierarchy(); }

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    if (!t) return local;
    const Vector3 lo = local.min(), hi = local.max();
    // Starts as a point at one corner, so the origin isn't drawn into the box. Bits 0, 1 and 2 of
    // i pick the high x, y and z: i = 5 is (hi.x, lo.y, hi.z).
    Bounds world(t->TransformPoint(lo), Vector3::zero());
    for (int i = 0; i < 8; ++i)
        world.Encapsulate(t->TransformPoint(Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z)));
    return world;
}

} // namespace KilnEngine
