#pragma once
// LayerMask: a set of the 32 scene-object layers as bits (bit n = layer n),
// and the table of layer names. The engine names 0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI"; the host
// names the others it uses (SetLayerName). Cameras draw and raycasters hit
// the layers of their masks.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace KilnEngine {

struct LayerMask {
    static constexpr int UILayer = 5;
    static constexpr int32_t Everything = -1;
    static constexpr int32_t Nothing = 0;

    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t bits) : value(bits) {}
    constexpr operator int32_t() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);

    // Host set-up: names a layer (empty clears it). Outside 0..31:
    // System::ArgumentOutOfRangeException.
    static void SetLayerName(int layer, std::string_view name);
    static void ResetForTests();
};

} // namespace KilnEngine
