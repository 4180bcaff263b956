#pragma once
// Load state of an AssetItem: None (not requested, or back in the pool) ->
// Waiting (queued for a file load and for completion) -> Loading (its
// completion is being handled) -> Loaded (with or without a bundle) or
// Failed (the web target recorded a 404).

#include <cstdint>
#include <string>

namespace Assets {

enum class AssetLoadState : int32_t {
    None = 0,
    Waiting = 1,
    Loading = 2,
    Loaded = 3,
    Failed = 4,
};

std::string AssetLoadStateName(AssetLoadState state);

} // namespace Assets
