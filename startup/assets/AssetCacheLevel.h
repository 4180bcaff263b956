#pragma once
// How long a bundle stays loaded after its last reference is released.
// A level only ever rises through AssetItem::set_CacheLevel; sweeps of a
// level unload the unreferenced bundles at or below it.

#include <cstdint>
#include <string>

namespace Assets {

enum class AssetCacheLevel : int32_t {
    // An item fresh from the pool's reset: never unloaded on release, only by a sweep.
    None = -1,
    // Unloaded as soon as its last reference is released.
    Temp = 0,
    Low = 1,
    Normal = 2,
    // The level of the memory sweeps.
    Important = 3,
    // Only an explicit Resident sweep, a clear or an unload-all removes it.
    Resident = 4,
};

// The enumerator's name; a value outside the enumeration (an integer from
// Lua) prints as its number, as the scripts' enum printing does.
std::string AssetCacheLevelName(AssetCacheLevel level);

} // namespace Assets
