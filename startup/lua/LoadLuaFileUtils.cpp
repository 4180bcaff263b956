/*
 * Turns a Lua module name into chunk bytes, read from a cached asset bundle or, outside bundle
 * mode, by the base loader. ReadFile gets the bundle from BundleFor and hands the asset's bytes to
 * FinalHandleBytes, which returns them in place or sends them through Decode. Decoded results
 * share one output buffer, so each decode overwrites the one before; FinalHandleProtoBytes copies
 * its result out for that reason. ClearLuaBundles empties the cache and also runs when the loader
 * is replaced.
 */
#include "startup/lua/LoadLuaFileUtils.h"

#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/AssetsManager.h"
#include "startup/lua/LuaChunkCodec.h"

#include "foundation/config/AppConst.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/InvalidDataException.h"

#include "kiln/engine/assets/LuaObject.h"

#include <cstring>
#include <utility>

namespace LuaFramework {

namespace {

constexpr const char* kAssetsPrefix = "Assets/";

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap, and compare would throw std::out_of_range.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool StartsWith(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

} // namespace

LoadLuaFileUtils::~LoadLuaFileUtils() = default;

LoadLuaFileUtils& LoadLuaFileUtils::Instance() {
    if (!s_Instance) s_Instance = std::make_unique<LoadLuaFileUtils>();
    return *s_Instance;
}

void LoadLuaFileUtils::set_Instance(std::unique_ptr<LoadLuaFileUtils> loader) {
    // The defaulted destructor does not call ClearLuaBundles, so the outgoing loader's bundles are
    // unloaded here, before the assignment destroys it.
    if (s_Instance && s_Instance != loader) s_Instance->ClearLuaBundles();
    s_Instance = std::move(loader);
}

void LoadLuaFileUtils::ResetForTests() {
    if (s_Instance) s_Instance->ClearLuaBundles();
    s_Instance.reset();
}

std::string LoadLuaFileUtils::AdjustChunkName(const std::string& fileName) {
    std::string adjusted = fileName;
    // Both tests are case-sensitive: "Lua/main/Main" gains only the extension, but "lua/main"
    // becomes "Lua/lua/main.lua".
    if (!EndsWith(adjusted, kLuaExtension)) adjusted += kLuaExtension;
    if (!StartsWith(adjusted, kLuaPrefix)) adjusted.insert(0, kLuaPrefix);
    return adjusted;
}

KilnEngine::Ref<Assets::AssetsManager> LoadLuaFileUtils::AssetsLoader() {
    if (!m_Loader) m_Loader = ManagerBuilder::Get<Assets::AssetsManager>();
    return m_Loader;
}

const uint8_t* LoadLuaFileUtils::ReadFile(const std::string& fileName, size_t& length) {
    // Set first, so that every early return of nullptr in bundle mode also reports a length of 0.
    length = 0;
    if (!IsBundleMode()) return LuaFileUtils::ReadFile(fileName, length);
    if (fileName.empty()) return nullptr;
    const std::string adjusted = AdjustChunkName(fileName);
    const std::string bundleName = Assets::AssetbundleMapping::GetFileMappingAssetbundle(adjusted);
    KilnEngine::AssetBundle* bundle = BundleFor(bundleName).bundle.TryGet();
    if (!bundle) return nullptr;
    const std::string assetName = kAssetsPrefix + adjusted;
    // A module the bundle lacks is an ordinary miss for require, not an error.
    if (!bundle->Contains(assetName)) return nullptr;
    KilnEngine::Ref<KilnEngine::LuaObject> chunk = bundle->LoadAsset<KilnEngine::LuaObject>(assetName);
    if (!chunk) return nullptr;
    try {
        return FinalHandleBytes(chunk->bytes(), length);
    } catch (const System::IO::InvalidDataException& error) {
        length = 0;
        // The codec sees only bytes, so the error is raised again with the asset and bundle names
        // that tell which chunk was damaged.
        throw System::IO::InvalidDataException("LoadLuaFileUtils.ReadFile> " + assetName + " in " + bundleName + ": " +
                                               error.Message());
    }
}

const LoadLuaFileUtils::CachedBundle& LoadLuaFileUtils::BundleFor(const std::string& bundleName) {
    auto found = m_BundleCaches.find(bundleName);
    if (found != m_BundleCaches.end()) {
        const CachedBundle& cached = found->second;
        // A failed open is returned as it stands, without another try. An entry that is neither
        // missing nor still holding a bundle falls through and is opened again.
        if (cached.missing || cached.bundle) return cached;
        // Unloaded by someone else since: open it again.
        m_BundleCaches.erase(found);
    }
    CachedBundle entry;
    if (KilnEngine::Ref<KilnEngine::AssetBundle> held = KilnEngine::AssetBundle::FindLoaded(bundleName)) {
        // The engine keeps one bundle of a name open; read the holder's copy.
        entry.bundle = std::move(held);
    } else {
        entry.bundle = KilnEngine::AssetBundle::LoadFromFile(AppConst::GetLocalBundleFilePath(bundleName));
        entry.owned = static_cast<bool>(entry.bundle);
        entry.missing = !entry.bundle;
    }
    // The reference points into the map and survives later insertions, but not the erasing of this
    // entry or ClearLuaBundles.
    return m_BundleCaches.insert_or_assign(bundleName, std::move(entry)).first->second;
}

void LoadLuaFileUtils::EnsureBuffers() {
    if (m_OBuffer.empty()) m_OBuffer.resize(kOutputBufferBytes);
    if (m_SrcBuffer.empty()) m_SrcBuffer.resize(kSourceBufferBytes);
}

size_t LoadLuaFileUtils::Decode(std::span<const uint8_t> data) {
    EnsureBuffers();
    // Only a larger input replaces the buffer, by one of exactly its size.
    if (m_SrcBuffer.size() < data.size()) m_SrcBuffer = std::vector<uint8_t>(data.size());
    // Scramble works in place, so it gets a copy; changing the asset's own bytes would spoil the
    // next read of the same chunk.
    std::memcpy(m_SrcBuffer.data(), data.data(), data.size());
    // The span covers only this input, since the reused buffer may still hold the tail of a longer
    // earlier chunk.
    const std::span<uint8_t> stored(m_SrcBuffer.data(), data.size());
    LuaChunkCodec::Key key = LuaChunkCodec::BuildKey();
    LuaChunkCodec::Scramble(stored, key);
    // The key is wiped before Gunzip, so this happens even when damaged data makes Gunzip throw.
    LuaChunkCodec::Wipe(key);
    return LuaChunkCodec::Gunzip(stored, m_OBuffer);
}

const uint8_t* LoadLuaFileUtils::FinalHandleBytes(std::span<const uint8_t> data, size_t& length) {
    length = 0;
    if (data.empty()) return nullptr;
    if (!AppConst::IsLuaEncrypt) {
        length = data.size();
        // Nothing is copied here: the pointer leads into the caller's data and lasts no longer
        // than that data.
        return data.data();
    }
    length = Decode(data);
    return m_OBuffer.data();
}

std::optional<std::vector<uint8_t>> LoadLuaFileUtils::FinalHandleProtoBytes(std::span<const uint8_t> data) {
    size_t length = 0;
    const uint8_t* bytes = FinalHandleBytes(data, length);
    // Null stands for empty input only. Input that decodes to zero bytes still has a buffer
    // pointer and gives an empty vector, not nullopt.
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes, bytes + length);
}

void LoadLuaFileUtils::PrepareLuaBundle(const System::Action<>& callback) {
    if (callback) callback();
}

void LoadLuaFileUtils::ClearLuaBundles() {
    // Move out first: unloading may reach back into this loader.
    std::unordered_map<std::string, CachedBundle> caches = std::move(m_BundleCaches);
    // A moved-from map is valid but its contents are unspecified, so clear makes it surely empty.
    m_BundleCaches.clear();
    for (auto& [name, cached] : caches) {
        (void)name;
        // Bundles held by others are only forgotten, because unloading them would take the objects
        // away from their holder.
        if (!cached.owned) continue;
        if (KilnEngine::AssetBundle* bundle = cached.bundle.TryGet()) bundle->Unload(true);
    }
}

} // namespace LuaFramework
