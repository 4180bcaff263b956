/*
 * Keeps one static list of material copies, each keyed by the handle of its base material and its
 * stencil and colour settings. Add looks the key up and either counts another use or makes, names
 * and records a new copy. Remove finds the entry by the handle of the copy, not of the base, and
 * destroys the copy when its count runs out. A caller therefore has to hold on to what Add
 * returned and pass exactly that back.
 */
#include "kiln/engine/ui/StencilMaterial.h"

#include "kiln/engine/assets/Material.h"

#include <string>
#include <vector>

namespace KilnEngine::UI {

namespace {

using Rendering::ColorWriteMask;
using Rendering::CompareFunction;
using Rendering::StencilOp;

struct Entry {
    Ref<Material> base;
    Ref<Material> custom;
    int uses = 0;
    int stencilId = 0;
    StencilOp operation = StencilOp::Keep;
    CompareFunction compare = CompareFunction::Always;
    ColorWriteMask colorMask = ColorWriteMask::All;
    int readMask = 0;
    int writeMask = 0;
};

// The vector is allocated on the first call and never deleted, so no static destructor ends it
// while other code can still reach it.
std::vector<Entry>& Entries() {
    static auto* s_Entries = new std::vector<Entry>();
    return *s_Entries;
}

} // namespace

Ref<Material> StencilMaterial::Add(const Ref<Material>& baseMaterial, int stencilId, StencilOp operation,
                                   CompareFunction compareFunction, ColorWriteMask colorWriteMask, int readMask,
                                   int writeMask) {
    const Material* base = baseMaterial.TryGet();
    // Id 0 with ColorWriteMask::All returns the base uncounted, while id 0 with a narrower mask
    // still makes a copy. A null base comes back as it was given.
    if (!base || (stencilId <= 0 && colorWriteMask == ColorWriteMask::All)) return baseMaterial;
    auto& entries = Entries();
    // An entry whose copy was destroyed elsewhere has to go first, or the match below could hand
    // out a dead material.
    std::erase_if(entries, [](const Entry& e) { return !e.custom; });
    for (Entry& entry : entries) {
        if (entry.base.Handle() == baseMaterial.Handle() && entry.stencilId == stencilId &&
            entry.operation == operation && entry.compare == compareFunction && entry.colorMask == colorWriteMask &&
            entry.readMask == readMask && entry.writeMask == writeMask) {
            ++entry.uses;
            return entry.custom;
        }
    }
    // The 1 is this caller's use, so a single Remove undoes a first Add.
    Entry entry{baseMaterial, Object::Create<Material>(*base), 1, stencilId, operation, compareFunction,
                colorWriteMask, readMask, writeMask};
    Material& custom = *entry.custom;
    custom.set_name("Stencil Id:" + std::to_string(stencilId) + ", Op:" + std::to_string(static_cast<int>(operation)) +
                    ", Comp:" + std::to_string(static_cast<int>(compareFunction)) +
                    ", WriteMask:" + std::to_string(writeMask) + ", ReadMask:" + std::to_string(readMask) +
                    ", ColorMask:" + std::to_string(static_cast<int>(colorWriteMask)) + " (" + base->name() + ")");
    custom.SetInt("_Stencil", stencilId);
    custom.SetInt("_StencilOp", static_cast<int>(operation));
    custom.SetInt("_StencilComp", static_cast<int>(compareFunction));
    custom.SetInt("_StencilReadMask", readMask);
    custom.SetInt("_StencilWriteMask", writeMask);
    custom.SetInt("_ColorMask", static_cast<int>(colorWriteMask));
    entries.push_back(entry);
    return entry.custom;
}

// A handle that matches no entry runs through the loop without effect.
void StencilMaterial::Remove(const Ref<Material>& customMaterial) {
    if (!customMaterial) return;
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->custom.Handle() != customMaterial.Handle()) continue;
        // After two Adds with the same key uses is 2: the first Remove leaves 1 and returns, the
        // second reaches 0 and goes on to destroy.
        if (--it->uses > 0) return;
        // The handle is copied out because erase ends the entry that holds it.
        Ref<Material> custom = it->custom;
        entries.erase(it);
        Object::DestroyImmediate(custom);
        return;
    }
}

// Use counts are ignored here; a late Remove for one of these copies finds no entry and does
// nothing.
void StencilMaterial::ClearAll() {
    for (Entry& entry : Entries()) Object::DestroyImmediate(entry.custom);
    Entries().clear();
}

int StencilMaterial::count() {
    int alive = 0;
    // Entries of dead copies stay listed until the next Add, so the list's size would count too
    // many.
    for (const Entry& entry : Entries())
        if (entry.custom) ++alive;
    return alive;
}

} // namespace KilnEngine::UI
