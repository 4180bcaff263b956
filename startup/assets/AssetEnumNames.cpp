/*
 * Maps the asset enumerations to their printed names through plain switches, falling back to the
 * number for a value with no enumerator.
 */
#include "startup/assets/AssetCacheLevel.h"
#include "startup/assets/AssetLoadState.h"

namespace Assets {

std::string AssetCacheLevelName(AssetCacheLevel level) {
    // No default label, so compilers that check switches can point out an enumerator added without
    // a name; a cast 7 matches no case and gives "7".
    switch (level) {
    case AssetCacheLevel::None: return "None";
    case AssetCacheLevel::Temp: return "Temp";
    case AssetCacheLevel::Low: return "Low";
    case AssetCacheLevel::Normal: return "Normal";
    case AssetCacheLevel::Important: return "Important";
    case AssetCacheLevel::Resident: return "Resident";
    }
    return std::to_string(static_cast<int32_t>(level));
}

std::string AssetLoadStateName(AssetLoadState state) {
    switch (state) {
    case AssetLoadState::None: return "None";
    case AssetLoadState::Waiting: return "Waiting";
    case AssetLoadState::Loading: return "Loading";
    case AssetLoadState::Loaded: return "Loaded";
    case AssetLoadState::Failed: return "Failed";
    }
    return std::to_string(static_cast<int32_t>(state));
}

} // namespace Assets
