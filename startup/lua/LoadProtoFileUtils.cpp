/*
 * Turns proto file names into decoded bytes from the one bundle that holds them. PrepareProtoAb
 * requests the bundle and Keep stores the item with the name it had on arrival; ReadFile and
 * ClearProtoAssets then reach it through ProtoBundle, which compares that name with the item's
 * present one. Outside bundle mode nothing is requested, so ReadFile finds no bundle unless an
 * earlier preparation left one. A successful preparation has to complete before the first read.
 */
#include "startup/lua/LoadProtoFileUtils.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManager.h"
#include "startup/lua/LoadLuaFileUtils.h"

#include "foundation/config/AppConst.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/InvalidDataException.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/LuaObject.h"

#include <cstring>
#include <utility>

namespace Assets::Scripts {

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool StartsWith(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

} // namespace

LoadProtoFileUtils& LoadProtoFileUtils::Instance() {
    if (!s_Instance) s_Instance = std::make_unique<LoadProtoFileUtils>();
    return *s_Instance;
}

void LoadProtoFileUtils::ResetForTests() { s_Instance.reset(); }

// The suffix is tested before the prefix, but the two steps are independent: "login" becomes
// "login.proto" and then "Lua/login.proto", while "Lua/login.proto" passes through unchanged. The
// tests are case-sensitive, so "lua/login.proto" gains a second folder in front.
std::string LoadProtoFileUtils::AdjustProtoName(const std::string& fileName) {
    std::string adjusted = fileName;
    if (!EndsWith(adjusted, kProtoExtension)) adjusted += kProtoExtension;
    if (!StartsWith(adjusted, kLuaPrefix)) adjusted.insert(0, kLuaPrefix);
    return adjusted;
}

KilnEngine::Ref<AssetsManager> LoadProtoFileUtils::AssetsLoader() {
    if (!m_Loader) m_Loader = ManagerBuilder::Get<AssetsManager>();
    return m_Loader;
}

std::shared_ptr<AssetItem> LoadProtoFileUtils::ProtoBundle() const {
    if (!m_ProtoBundle || m_ProtoBundleName.empty()) return nullptr;
    // A pooled item that was reset, or reused for another bundle, is not ours any more.
    if (m_ProtoBundle->assetPath() != m_ProtoBundleName || m_ProtoBundle->State() == AssetLoadState::None)
        return nullptr;
    return m_ProtoBundle;
}

void LoadProtoFileUtils::PrepareProtoAb(System::Action<> callback) {
    if (!AppConst::LuaBundleMode) {
        if (callback) callback();
        return;
    }
    KilnEngine::Ref<AssetsManager> loader = AssetsLoader();
    if (!loader) {
        KilnEngine::Debug::LogError("LoadProtoFileUtils.PrepareProtoAb> no AssetsManager to load the proto bundle");
        return;
    }
    std::weak_ptr<bool> alive = m_Alive;
    // Item callbacks stay attached: a reload of a failed item runs this one
    // again, without a new reference of this request.
    auto answered = std::make_shared<bool>(false);
    // The callback runs even when the item is empty, so completion means that the request was
    // answered, not that the bundle is usable. ReadFile is where an absent bundle shows.
    loader->LoadAssetAsync(kProtoBundlePath, AssetCacheLevel::Temp,
                           AssetItem::Callback([this, alive, answered, callback](std::shared_ptr<AssetItem> item) {
                               if (alive.expired()) return;
                               const bool newReference = !*answered;
                               *answered = true;
                               Keep(std::move(item), newReference);
                               if (callback) callback();
                           }));
}

// The old item is looked up before the fields are overwritten, because ProtoBundle judges by both
// of them. Preparing the same bundle twice makes two references, and releasing one by name leaves
// the one held. When a reload answers again, newReference is false and nothing is released, as no
// reference was added.
void LoadProtoFileUtils::Keep(std::shared_ptr<AssetItem> item, bool newReference) {
    std::shared_ptr<AssetItem> previous = ProtoBundle();
    const std::string previousName = m_ProtoBundleName;
    m_ProtoBundle = std::move(item);
    m_ProtoBundleName = m_ProtoBundle ? m_ProtoBundle->assetPath() : std::string();
    // Each request added a reference; one is held from here on.
    if (previous && newReference) {
        if (KilnEngine::Ref<AssetsManager> loader = AssetsLoader()) loader->UnLoadAsset(previousName, true);
    }
}

std::vector<uint8_t> LoadProtoFileUtils::ReadFile(const std::string& fileName, size_t& length) {
    // Zeroed before anything can throw, so a caller that catches the exception sees no stale
    // count.
    length = 0;
    const std::string adjusted = AdjustProtoName(fileName);
    std::shared_ptr<AssetItem> bundle = ProtoBundle();
    if (!bundle)
        throw System::FileNotFoundException("LoadProtoFileUtils.ReadFile> no proto bundle loaded, file:" + adjusted);
    KilnEngine::Ref<KilnEngine::LuaObject> proto = bundle->LoadAsset<KilnEngine::LuaObject>(adjusted, false);
    if (!proto)
        throw System::FileNotFoundException("LoadProtoFileUtils.ReadFile> no proto file " + adjusted + " in " +
                                                m_ProtoBundleName);
    std::optional<std::vector<uint8_t>> bytes;
    try {
        // The decoder reports damage without knowing which file it was given, so the error is
        // rethrown with the file and bundle names in front.
        bytes = LuaFramework::LoadLuaFileUtils::Instance().FinalHandleProtoBytes(proto->bytes());
    } catch (const System::IO::InvalidDataException& error) {
        throw System::IO::InvalidDataException("LoadProtoFileUtils.ReadFile> " + adjusted + " in " + m_ProtoBundleName +
                                               ": " + error.Message());
    }
    if (!bytes) return {};
    length = bytes->size();
    return std::move(*bytes);
}

// The item and name are copied first, because the release needs the name after the fields are
// cleared. Clearing before UnLoadAsset also means a second call finds nothing held and can't
// release twice.
void LoadProtoFileUtils::ClearProtoAssets() {
    std::shared_ptr<AssetItem> held = ProtoBundle();
    const std::string name = m_ProtoBundleName;
    m_ProtoBundle.reset();
    m_ProtoBundleName.clear();
    if (!held) return;
    if (KilnEngine::Ref<AssetsManager> loader = AssetsLoader()) loader->UnLoadAsset(name, true);
}

} // namespace Assets::Scripts
