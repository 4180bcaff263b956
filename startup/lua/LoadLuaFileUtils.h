#pragma once
// LoadLuaFileUtils: the chunk loader the Lua bridge calls for every chunk
// (each require, the bridge's own Lua sources, "main/Main"). Constructing
// one makes it the bridge's loader.
//
// In bundle mode (IsBundleMode, set by the host from AppConst::LuaBundleMode)
// a chunk is read from the Lua bundles:
// 1. The adjusted name: ".lua" appended unless it ends so, "Lua/" put in
//    front unless it starts so ("main/Main" -> "Lua/main/Main.lua").
// 2. Its bundle by the asset mapping (AssetbundleMapping), so
//    "Lua/main/Main.lua" lies in "lua/main.ab" unless lua/main is a
//    single-file folder.
// 3. A bundle not seen yet is opened synchronously from
//    AppConst::GetLocalBundleFilePath (patch folder first) and kept open; a
//    failed open is remembered as missing until ClearLuaBundles, even if the
//    file appears later. A bundle of that name someone else already holds
//    open is read, not opened again, and never unloaded from here; one that
//    was unloaded behind the loader's back is opened again.
// 4. The LuaObject asset "Assets/" + adjusted name; a missing bundle or
//    asset reads as nothing (require then fails in its usual way).
// 5. FinalHandleBytes: with Lua encryption off the asset's bytes as they
//    are; with it on they are copied into the input buffer, the flips undone
//    (LuaChunkCodec), and gunzipped into the fixed 2,097,152-byte output
//    buffer. More output than that, or damaged data, is an error to the
//    reader (System::IO::InvalidDataException), raised in Lua at require.
// Outside bundle mode chunks come from the base loader's search paths.
//
// The buffers are made on first use and reused: each result is valid for
// `length` bytes until the next read (the bridge copies a chunk at once).
// Proto files get a fresh copy of their own. Main thread only.

#include "luart/LuaFileUtils.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {
class AssetsManager;
}

namespace LuaFramework {

class LoadLuaFileUtils : public LuaInterface::LuaFileUtils {
public:
    static constexpr size_t kOutputBufferBytes = 2097152;
    static constexpr size_t kSourceBufferBytes = 1048576;
    static constexpr const char* kLuaExtension = ".lua";
    static constexpr const char* kLuaPrefix = "Lua/";

    LoadLuaFileUtils() = default;
    ~LoadLuaFileUtils() override;

    // The one loader, created on first request.
    static LoadLuaFileUtils& Instance();
    // Replaces the loader (null forgets it; the next Instance() makes one).
    static void set_Instance(std::unique_ptr<LoadLuaFileUtils> loader);
    static bool HasInstance() noexcept { return s_Instance != nullptr; }

    const uint8_t* ReadFile(const std::string& fileName, size_t& length) override;

    // Chunks: the decoded bytes (valid for `length` bytes until the next
    // read), or nullptr and 0 for no data or an empty array.
    const uint8_t* FinalHandleBytes(std::span<const uint8_t> data, size_t& length);
    // Proto files: a new array of exactly the decoded length; nothing for no data.
    std::optional<std::vector<uint8_t>> FinalHandleProtoBytes(std::span<const uint8_t> data);

    // Calls `callback` at once; the Lua bundles open lazily on read.
    void PrepareLuaBundle(const System::Action<>& callback);
    // Unloads every bundle this loader opened, with the objects loaded from
    // it, and forgets every remembered bundle; later reads open them again.
    void ClearLuaBundles();

    // "Lua/" + name + ".lua" as needed.
    static std::string AdjustChunkName(const std::string& fileName);

    // The asset manager, fetched on first use (chunk reads don't use it).
    KilnEngine::Ref<Assets::AssetsManager> AssetsLoader();

    // --- inspection ---
    size_t CachedBundleCount() const noexcept { return m_BundleCaches.size(); }
    size_t SourceBufferSize() const noexcept { return m_SrcBuffer.size(); }
    bool HasBuffers() const noexcept { return !m_OBuffer.empty(); }

    // Forgets the loader (its bundles unloaded).
    static void ResetForTests();

private:
    struct CachedBundle {
        KilnEngine::Ref<KilnEngine::AssetBundle> bundle;
        // Opened here (so unloaded by ClearLuaBundles), or read from its holder.
        bool owned = false;
        // The open failed: missing until ClearLuaBundles.
        bool missing = false;
    };

    const CachedBundle& BundleFor(const std::string& bundleName);
    // Decodes into the output buffer; returns the decoded length.
    size_t Decode(std::span<const uint8_t> data);
    void EnsureBuffers();

    static inline std::unique_ptr<LoadLuaFileUtils> s_Instance;

    KilnEngine::Ref<Assets::AssetsManager> m_Loader;
    std::unordered_map<std::string, CachedBundle> m_BundleCaches;
    std::vector<uint8_t> m_OBuffer;
    std::vector<uint8_t> m_SrcBuffer;
};

} // namespace LuaFramework
