#pragma once
// What a decoder gets for one asset of a bundle (or a packaged resource): its
// name, the type name stored with it, its bytes and the optional metadata
// object written next to it (sprite rectangles, audio facts, readability).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine {

struct AssetBlob {
    std::string name;
    std::string type;
    std::vector<uint8_t> bytes;
    // An object, or null when the asset has none.
    nlohmann::ordered_json meta;

    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

} // namespace KilnEngine
