#pragma once
// LayerMask: a set of the 32 object layers as bits, and the layer names the
// project defines. The built-in names are "Default" (0), "TransparentFX"
// (1), "Ignore Raycast" (2), "Water" (4) and "UI" (5); the host names the
// others (SetLayerName) from its project settings. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace KilnEngine {

struct LayerMask {
    int32_t value = 0;

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    // Layer outside 0..31: System::ArgumentOutOfRangeException. An empty
    // name unnames it.
    static void SetLayerName(int layer, std::string name);
    static void ResetForTests();
};

} // namespace KilnEngine
