/*
 * Runs the pack tool on a scratch folder and reads back what it wrote, so tests judge the bytes on
 * disk. A test writes content with Write, calls Pack, then looks at the exit code, the captured
 * text and the output through OpenBundle, Manifest or FileList. These readers open the files again
 * on each call, so they show the state after the latest run. The free functions at the top build
 * small PNG, settings and prefab content for the source folder.
 */
#pragma once
// Shared by the kiln-pack tests: a scratch content folder and output folder,
// a run of the tool in-process with its printed text, and readers for what
// it wrote (bundles opened with the engine's archive reader, the two lists).

#include "app/pack/HotFileList.h"
#include "app/pack/PackTool.h"

#include "support/ScratchFolder.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/BuildSecrets.h"
#include "foundation/zipping/GZipCodec.h"
#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/BundleArchive.h"
#include "kiln/engine/assets/BundleCrypto.h"
#include "kiln/engine/assets/BundleLimits.h"
#include "kiln/engine/assets/PngCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace PackTests {

inline std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
inline std::vector<uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A 2 x 2 PNG whose bottom-left pixel is `red`.
inline std::string TinyPng(uint8_t red = 200) {
    const std::vector<uint8_t> pixels{red, 10, 20, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    return AsString(KilnEngine::detail::PngCodec::Encode(2, 2, pixels));
}

// The argument is pasted in as raw JSON, so callers bring their own quotes: "UI/Icons" with its
// quotes gives a list of one, and an empty string gives an empty list.
inline std::string SettingsJson(const std::string& singleFileFolders) {
    return R"({"type": "UpdatableGameConfig", "value": {"SingleFileAbPathes": [)" + singleFileFolders + "]}}";
}

// References go in unescaped and in the given order, each with the type Texture2D even when it
// names a material. With no references "assets" is an empty list, while the one object keeps the
// prefab from being refused for having no objects.
inline std::string PrefabJson(const std::string& root, const std::vector<std::string>& assetRefs) {
    std::string assets;
    for (const std::string& ref : assetRefs) {
        if (!assets.empty()) assets += ", ";
        assets += R"({"name": ")" + ref + R"(", "type": "Texture2D"})";
    }
    return R"({"kilnPrefab": 1, "assets": [)" + assets + R"(], "objects": [{"id": 1, "name": ")" + root +
           R"(", "components": []}]})";
}

class PackFixture : public ::testing::Test {
public:
    // Puts the process-wide build secrets back, so keys loaded by one test can't reach the next.
    ~PackFixture() override { BuildSecrets::Reset(); }

    std::string Src() const { return folder.File("src"); }
    std::string Out() const { return folder.File("out"); }
    void Write(const std::string& relative, const std::string& content) const { folder.Write("src/" + relative, content); }

    // Runs kiln-pack with --src and --out first, then `extra`.
    int Pack(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--src", Src(), "--out", Out()};
        args.insert(args.end(), extra.begin(), extra.end());
        return PackArgs(args);
    }
    // Both texts are replaced on each run, so a test has to check them before it packs again.
    int PackArgs(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = App::Pack::PackTool::Run(args, out, err);
        printed = out.str();
        errors = err.str();
        return code;
    }

    std::vector<uint8_t> ReadOut(const std::string& relative) const {
        return AsBytes(KilnTests::ScratchFolder::Read(Out() + "/" + relative));
    }
    bool OutHas(const std::string& relative) const { return std::filesystem::exists(Out() + "/" + relative); }

    // A written bundle's contents, opened with the client's key when asked.
    KilnEngine::detail::BundleContents OpenBundle(const std::string& name, bool encrypted = false) const {
        const std::vector<uint8_t> bytes = ReadOut(name);
        if (!encrypted) return KilnEngine::detail::BundleArchive::Read(bytes, nullptr, KilnEngine::BundleLimits{});
        // The key comes from AppConst and not from a --keys file, so a bundle sealed with other
        // keys fails to open here.
        const auto key = KilnEngine::detail::BundleCrypto::DeriveKey(AppConst::AbSxsd());
        return KilnEngine::detail::BundleArchive::Read(bytes, &key, KilnEngine::BundleLimits{});
    }
    // Matches the full name with its case and returns null when it is absent. The pointer goes
    // into `contents`, so with a temporary bundle it is good only until the end of that statement.
    static const KilnEngine::AssetBlob* Find(const KilnEngine::detail::BundleContents& contents, const std::string& name) {
        for (const KilnEngine::AssetBlob& blob : contents.assets) {
            if (blob.name == name) return &blob;
        }
        return nullptr;
    }
    KilnEngine::AssetBundleManifest Manifest(bool encrypted = false) const {
        const auto contents = OpenBundle("Android.ab", encrypted);
        const KilnEngine::AssetBlob* blob = Find(contents, KilnEngine::AssetBundleManifest::AssetName);
        if (blob == nullptr) throw std::runtime_error("no manifest asset");
        return KilnEngine::AssetBundleManifest(KilnEngine::AssetBundleManifest::ParseJson(blob->Text()));
    }
    std::vector<App::Pack::HotFileEntry> FileList() const {
        return App::Pack::HotFileList::Parse(AsString(Zipping::GZipCodec::Decompress(ReadOut("files.bin"))), "files.bin");
    }
    // Returns a copy, since the parsed list is gone once the loop ends. A path that isn't listed
    // gives nullopt.
    std::optional<App::Pack::HotFileEntry> ListEntry(const std::string& path) const {
        for (const App::Pack::HotFileEntry& entry : FileList()) {
            if (entry.path == path) return entry;
        }
        return std::nullopt;
    }

    KilnTests::ScratchFolder folder{"pack"};
    std::string printed;
    std::string errors;
};

} // namespace PackTests
