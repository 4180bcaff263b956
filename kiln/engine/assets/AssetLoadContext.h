#pragma once
// The view a decoder has of where its asset comes from: a name for messages
// and a way to reach the other assets it refers to (a sprite's texture, a
// material's textures). References are resolved by asset name in the same
// bundle first, then in the other loaded bundles (its dependencies), in load
// order. The objects come back as the owning bundle caches them, so two
// sprites of one texture share it.

#include "kiln/engine/assets/AssetType.h"

#include <string>
#include <string_view>

namespace KilnEngine {

class AssetLoadContext {
public:
    virtual ~AssetLoadContext() = default;

    // The bundle's name ("prefabs/base_settings.ab"), or "" for resources.
    virtual const std::string& bundleName() const = 0;
    // Where the bytes came from, for error messages: a file path, "<memory>"
    // or the resources path.
    virtual const std::string& sourceName() const = 0;

    // The referenced asset, or null when no loaded source has it under that
    // name and type. A decoder decides whether a missing reference fails it.
    virtual Ref<Object> Resolve(std::string_view assetName, const AssetType& type) const = 0;

    template <class T>
    Ref<T> Resolve(std::string_view assetName) const {
        return Resolve(assetName, AssetType::Of<T>()).template Cast<T>();
    }
};

} // namespace KilnEngine
