#pragma once
// The table from the type name stored with an asset ("TextAsset",
// "Texture2D", "Prefab", a settings record's name) to the decoder that turns
// its bytes into an engine object. Bundles and packaged resources both decode
// through it, so a later layer adds a type (prefabs, its settings records)
// by registering one decoder.
//
// A decoder returns the new object made with Object::Create, or throws
// (System::FormatException for bad bytes) and the loader logs the failure
// with the asset and the bundle file; it never gets a half-made asset back.
//
// A name may be declared without a decoder (a type a later layer
// registers): loading such an asset is an error that says no decoder is
// registered, unlike a name nobody declared ("unknown asset type").
//
// Registration is meant for start-up on the main thread; lookups may come from
// any thread, so the table is locked.

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

using AssetDecoder = std::function<Ref<Object>(const AssetBlob& blob, const AssetLoadContext& context)>;

class AssetTypeRegistry {
public:
    // Type names the built-in decoders handle.
    static constexpr std::string_view PrefabTypeName = "Prefab";

    // Replaces an earlier decoder of that name. An empty name or decoder is an
    // ArgumentException.
    static void Register(const std::string& typeName, AssetDecoder decoder);
    // Known name without a decoder (keeps a decoder already registered).
    static void Declare(const std::string& typeName);
    static bool Unregister(const std::string& typeName);

    static bool IsKnown(std::string_view typeName);
    static bool HasDecoder(std::string_view typeName);
    // The decoder, or an empty function.
    static AssetDecoder Find(std::string_view typeName);
    static std::vector<std::string> KnownTypeNames();

    // Settings records: the asset's bytes are JSON read into T through T's
    // System::Json schema (unknown members ignored, wrong types refused),
    // giving a SettingsAsset<T>.
    template <class T>
    static void RegisterSettings(const std::string& typeName) {
        Register(typeName, [typeName](const AssetBlob& blob, const AssetLoadContext&) -> Ref<Object> {
            T value = System::Json::Parse<T>(blob.Text());
            Ref<SettingsAsset<T>> asset = Object::Create<SettingsAsset<T>>(typeName, std::move(value));
            asset->set_name(blob.name);
            return asset;
        });
    }

    // Runs `blob` through its type's decoder. Throws System::NotSupportedException
    // for an unknown type or one without a decoder, and passes the decoder's
    // own exception on; a decoder returning null is a FormatException.
    static Ref<Object> Decode(const AssetBlob& blob, const AssetLoadContext& context);

    // Back to the built-in decoders only.
    static void ResetForTests();
};

} // namespace KilnEngine
