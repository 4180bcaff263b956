#pragma once
// LoadProtoFileUtils: the proto files (protocol descriptions) from their one
// bundle, the bundle the asset mapping gives for "Lua/module/protos/*.proto"
// (lua/module/protos.ab unless that folder is single-file).
//
// - PrepareProtoAb: in Lua bundle mode, requests that bundle through
//   AssetsManager.LoadAssetAsync at level Temp and, when the request
//   completes, keeps the item it gets (even an empty one) and calls
//   `callback`; outside bundle mode calls `callback` at once. A second
//   preparation keeps the new item and lets go of the old one's reference.
// - ReadFile: the adjusted name (".proto" appended and "Lua/" put in front as
//   needed), read as a LuaObject from the proto bundle (AssetItem.LoadAsset,
//   which logs and reports a missing asset), decoded like a chunk
//   (LoadLuaFileUtils) into a new array of exactly its length. Without a
//   proto bundle, or without such an asset, System::FileNotFoundException.
// - ClearProtoAssets: releases the held bundle's reference through
//   AssetsManager.UnLoadAsset(bundle name, true) and forgets it.
// Items are pooled: one that went back to the pool (it names another bundle,
// or none) counts as no proto bundle, and its reference is not released
// again. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Assets {
class AssetItem;
class AssetsManager;
} // namespace Assets

namespace Assets::Scripts {

class LoadProtoFileUtils {
public:
    static constexpr const char* kProtoBundlePath = "Lua/module/protos/*.proto";
    static constexpr const char* kProtoExtension = ".proto";
    static constexpr const char* kLuaPrefix = "Lua/";

    // The one proto loader, created on first request.
    static LoadProtoFileUtils& Instance();

    void PrepareProtoAb(System::Action<> callback);
    // The decoded bytes; `length` is their count.
    std::vector<uint8_t> ReadFile(const std::string& fileName, size_t& length);
    void ClearProtoAssets();

    static std::string AdjustProtoName(const std::string& fileName);

    // The held item when it still stands for the bundle it was loaded as.
    std::shared_ptr<AssetItem> ProtoBundle() const;
    KilnEngine::Ref<AssetsManager> AssetsLoader();

    // Forgets the loader without releasing anything.
    static void ResetForTests();

private:
    void Keep(std::shared_ptr<AssetItem> item, bool newReference);

    static inline std::unique_ptr<LoadProtoFileUtils> s_Instance;

    KilnEngine::Ref<AssetsManager> m_Loader;
    std::shared_ptr<AssetItem> m_ProtoBundle;
    // The bundle the held item was loaded as.
    std::string m_ProtoBundleName;
    // Lets a completion that outlives this loader (tests reset it) find it gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Assets::Scripts
