/*
 * Translates between layer names and layer numbers through one shared table of 32 strings, and
 * folds lists of names into bit masks. Name lookups scan the table and SetLayerName overwrites
 * single slots of it. Masks hold only layer numbers, so one built earlier keeps its bits when a
 * name later moves.
 */
#include "kiln/engine/render/LayerMask.h"

#include "kiln/base/Exceptions.h"

#include <array>

namespace KilnEngine {

namespace {
constexpr int kLayerCount = 32;

std::array<std::string, kLayerCount> BuiltinNames() {
    std::array<std::string, kLayerCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[LayerMask::UILayer] = "UI";
    return names;
}

std::array<std::string, kLayerCount>& Names() {
    // Built on first use and never deleted, so the table outlives static destruction.
    static auto* s_Names = new std::array<std::string, kLayerCount>(BuiltinNames());
    return *s_Names;
}
} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings; without this test an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[static_cast<size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // Layers 0 and 5 give 1 | 32 = 33; the unsigned shift also covers bit 31.
        if (layer >= 0) bits |= 1u << layer;
    }
    return static_cast<int32_t>(bits);
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount)
        throw System::ArgumentOutOfRangeException("LayerMask.SetLayerName: layer " + std::to_string(layer) +
                                                  " is outside 0..31");
    Names()[static_cast<size_t>(layer)] = std::string(name);
}

void LayerMask::ResetForTests() { Names() = BuiltinNames(); }

} // namespace KilnEngine
