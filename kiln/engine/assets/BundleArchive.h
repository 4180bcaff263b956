#pragma once
// The bundle file format: a zip archive (any zip tool can list and extract an
// unencrypted bundle) holding
//   ".kiln/index.json"  the bundle's name, whether it is encrypted and, in
//                       order, each asset's name, type name, size and
//                       optional metadata object:
//     {"format": 1, "bundle": "ui/icons.ab", "encrypted": false,
//      "assets": [{"name": "Assets/UI/icons/a.png", "type": "Texture2D",
//                  "size": 1234, "meta": {"readable": true}}, ...]}
//   ".kiln/keycheck"    (encrypted bundles) a sealed known text, so a wrong
//                       key is reported when the bundle opens;
//   one entry per asset, named exactly like the asset, holding its bytes
//   (encrypted bundles: sealed per entry, see BundleCrypto).
// Reading checks everything before the bundle is handed out: sizes against
// BundleLimits (before memory is taken), the zip's CRCs, the sizes declared
// by the index, and every sealed entry's tag. So a damaged, truncated or
// wrongly keyed bundle fails as a whole when it is opened, never half way
// through the game's use of it.
//
// Engine internals; AssetBundle and AssetBundleWriter are the public faces.

#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/BundleCrypto.h"
#include "kiln/engine/assets/BundleLimits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::detail {

struct BundleContents {
    std::string name;
    bool encrypted = false;
    std::vector<AssetBlob> assets;
};

class BundleArchive {
public:
    static constexpr int FormatVersion = 1;
    static constexpr std::string_view ReservedPrefix = ".kiln/";
    static constexpr std::string_view IndexEntry = ".kiln/index.json";
    static constexpr std::string_view KeyCheckEntry = ".kiln/keycheck";
    static constexpr std::string_view KeyCheckText = "kiln-bundle-key-check";
    static constexpr size_t MaxNameLength = 1024;

    // Why a name can't be an asset or bundle name (empty, too long, NUL or
    // control characters, backslash, absolute, "." or ".." segments, the
    // reserved prefix), or nullopt when it is fine.
    static std::optional<std::string> CheckName(std::string_view name);

    // Throws System::ArgumentException for bad or duplicate names.
    static std::vector<uint8_t> Write(const BundleContents& contents, const BundleCrypto::Key* key, bool compress);

    // Throws System::FormatException describing the fault ("truncated or not
    // a zip archive", "wrong decryption key", "entry 'x' declares 9000000000
    // bytes, more than the limit of ..."). `key` may be null for unencrypted
    // bundles.
    static BundleContents Read(std::span<const uint8_t> bytes, const BundleCrypto::Key* key,
                               const BundleLimits& limits);
};

} // namespace KilnEngine::detail
