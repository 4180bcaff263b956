/*
 * Maps between layer numbers, names and bit masks through one table of 32 strings, where an empty
 * string marks an unnamed layer.
 */
#include "kiln/engine/LayerMask.h"

#include "kiln/base/Exceptions.h"

#include <array>

namespace KilnEngine {

namespace {

constexpr int kLayers = 32;

std::array<std::string, kLayers>& Names() {
    static std::array<std::string, kLayers> names;
    static bool initialised = false;
    if (!initialised) {
        // Set before the call because ResetForTests calls Names again; otherwise the two would
        // recurse without end.
        initialised = true;
        LayerMask::ResetForTests();
    }
    return names;
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed layer, 3 by default.
    if (name.empty()) return -1;
    const auto& names = Names();
    // If two layers share a name, the lowest number wins.
    for (int i = 0; i < kLayers; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayers) return {};
    return Names()[size_t(layer)];
}

// "Default" and "Water" give 1 | 16 = 17. The bits are built unsigned, and layer 31 makes the
// returned value negative.
int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names)
        if (const int layer = NameToLayer(name); layer >= 0) mask |= uint32_t{1} << layer;
    return static_cast<int32_t>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayers)
        throw System::ArgumentOutOfRangeException("Layer " + std::to_string(layer) + " is outside 0..31");
    Names()[size_t(layer)] = std::move(name);
}

void LayerMask::ResetForTests() {
    auto& names = Names();
    for (auto& name : names) name.clear();
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}

} // namespace KilnEngine
