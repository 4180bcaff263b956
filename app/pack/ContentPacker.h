#pragma once
// ContentPacker: builds a content folder into what the client reads from its
// streaming-assets (or patch) folder:
//
//   <out>/<bundle>.ab   one per bundle name (BundleNaming), asset "Assets/" +
//                       path (AssetConverter); sub-folders as the names say
//   <out>/Android.ab    the manifest bundle: every bundle with its
//                       dependencies, direct and transitive
//   <out>/files.bin     the hot-update list of every file above (HotFileList)
//   <out>/version.bin   the version record: app_ver, hot_ver, cfg_ver "0"
//   <out>/files.bin.sig with --sign-key: the list's detached Ed25519
//                       signature (ListSigner); an unsigned build removes
//                       a stale one, which would no longer match
//
// Single-file folders come from the content's own settings asset
// "Prefabs/base_settings/UpdatableGameConfig.asset" (its SingleFileAbPathes).
// A bundle depends on the bundles of the assets its prefabs and materials
// refer to. With bundle encryption every bundle, the manifest included, is
// sealed with the client's bundle key (AppConst::AbSxsd).
//
// Faults found in the content stop the build before anything is written:
// a missing or overlapping folder, an unreadable file, content the client
// would refuse, two files whose asset names differ only in case (the
// client's asset lookup and the devices' file systems don't tell them
// apart), a bundle name that is also the manifest's or the folder of another
// bundle, the settings asset outside the settings bundle, sizes beyond what
// the client's bundle reader accepts. Each is a PackError naming the files.
//
// Files are written one at a time, each replaced whole (FileAtomic); the two
// lists come last. A bundle whose file in <out> already holds the same
// content (for an encrypted one: opens with the current key and holds the
// same assets) is left untouched, so an unchanged encrypted bundle keeps its
// bytes, its MD5 and, with the previous list, its version.

#include "app/pack/HotFileList.h"
#include "app/pack/PackOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace App::Pack {

struct PackedBundle {
    std::string name;
    std::vector<std::string> assets;
    std::vector<std::string> dependencies; // direct, sorted
    bool rewritten = false;                // false: the file already held this content
};

struct PackResult {
    std::vector<PackedBundle> bundles; // sorted by name, the manifest bundle last
    std::vector<HotFileEntry> files;   // as listed in files.bin
    std::vector<std::string> warnings;
    std::vector<std::string> removed;  // stale bundles removed by --clean
    std::string publicKeyBase64;       // with --sign-key: the key the list verifies with
    size_t assetCount = 0;
};

class ContentPacker {
public:
    static constexpr const char* kPlatform = "Android";
    static constexpr const char* kSettingsPath = "Prefabs/base_settings/UpdatableGameConfig.asset";
    static constexpr const char* kSettingsBundle = "prefabs/base_settings.ab";
    static constexpr const char* kVersionFileName = "version.bin";

    explicit ContentPacker(PackOptions options) : m_Options(std::move(options)) {}

    PackResult Run();

private:
    PackOptions m_Options;
};

} // namespace App::Pack
