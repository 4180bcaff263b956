/*
 * Builds a content folder into bundles, a manifest bundle, a file list, an optional signature and
 * a version file. Run scans and converts the files, groups them into one BundlePlan per bundle,
 * checks names, sizes and paths, and resolves references into dependencies, all before it touches
 * the output folder. It then writes the bundles first and the files that describe them afterwards,
 * so a build that stops early does not list bundles it has not written. Bundles that are unchanged
 * on disk are kept. Problems the client could not live with throw PackError; the others become
 * warnings in the result.
 */
#include "app/pack/ContentPacker.h"

#include "app/pack/AssetConverter.h"
#include "app/pack/BundleNaming.h"
#include "app/pack/ContentTree.h"
#include "app/pack/ListSigner.h"
#include "app/pack/PackPaths.h"
#include "app/pack/PackError.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"
#include "kiln/base/Json.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/BundleArchive.h"
#include "kiln/engine/assets/BundleBuilder.h"
#include "kiln/engine/assets/BundleCrypto.h"
#include "kiln/engine/assets/BundleLimits.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace App::Pack {

namespace fs = std::filesystem;
using KilnEngine::AssetBlob;
using KilnEngine::BundleLimits;
using KilnEngine::detail::BundleArchive;
using KilnEngine::detail::BundleCrypto;
using System::StringUtil::ToLowerInvariant;

namespace {

// Room the archive needs beside the assets' bytes: per entry its zip headers
// (name twice) and the index line, and a little for the index and keycheck.
constexpr uint64_t kEntryOverheadBytes = 256;
constexpr uint64_t kBundleOverheadBytes = 64 * 1024;

// What one bundle will hold. references[i] belongs to assets[i], so the two vectors must grow
// together. `precompressed` starts true and turns false with the first asset that is not.
struct BundlePlan {
    std::vector<AssetBlob> assets;
    std::vector<std::vector<std::string>> references; // per asset
    std::set<std::string> dependencies;
    bool precompressed = true; // every asset is
};

// The key text for the bundles, wiped when the build ends.
class BundleKey {
public:
    // Without encryption the text stays empty, and an empty text is what enabled() and the writers
    // see as "no key".
    explicit BundleKey(bool encrypt) {
        if (encrypt) m_Text = AppConst::AbSxsd();
    }
    ~BundleKey() { std::fill(m_Text.begin(), m_Text.end(), '\0'); }
    // Not copyable, so the destructor has a single string to clear.
    BundleKey(const BundleKey&) = delete;
    BundleKey& operator=(const BundleKey&) = delete;

    bool enabled() const noexcept { return !m_Text.empty(); }
    const std::string& text() const noexcept { return m_Text; }

private:
    std::string m_Text;
};

// The source must be an existing folder; the output may be missing, since Run creates it. Neither
// may lie inside the other.
void CheckFolders(const PackOptions& options) {
    std::error_code ec;
    const fs::file_status srcStatus = fs::status(options.src, ec);
    if (!fs::exists(srcStatus)) throw PackError("source folder '" + options.src + "' does not exist");
    if (!fs::is_directory(srcStatus)) throw PackError("source '" + options.src + "' is not a folder");
    const fs::file_status outStatus = fs::status(options.out, ec);
    if (fs::exists(outStatus) && !fs::is_directory(outStatus))
        throw PackError("output '" + options.out + "' exists and is not a folder");

    // A missing output folder is allowed but may have left an error in `ec`, which must not count
    // against the next step.
    ec.clear();
    // Resolves links in the part of the path that exists and keeps the rest as written, so an
    // output folder that is not there yet can still be compared with the source.
    const fs::path src = fs::weakly_canonical(fs::absolute(options.src), ec);
    const fs::path out = ec ? fs::path() : fs::weakly_canonical(fs::absolute(options.out), ec);
    if (ec) throw PackError("cannot resolve the folders '" + options.src + "' and '" + options.out + "': " + ec.message());
    if (PackPaths::IsInside(out, src))
        throw PackError("output folder '" + options.out + "' lies inside the source folder '" + options.src +
                        "'; its bundles would be packed as content");
    // The stale sweep at the end of Run walks the whole output folder, so with --clean it would
    // delete .ab files belonging to the source.
    if (PackPaths::IsInside(src, out))
        throw PackError("source folder '" + options.src + "' lies inside the output folder '" + options.out + "'");
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, const char* what) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw PackError(std::string(what) + " '" + path + "' is not a readable file");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but can't be opened has its fail flag set without end-of-file, and that
    // throws. An empty file just gives no bytes.
    if (!in || in.bad()) {
        if (!in.eof()) throw PackError(std::string("cannot read ") + what + " '" + path + "'");
    }
    return bytes;
}

// The content's single-file folders, from its settings asset.
std::vector<std::string> ReadSingleFileFolders(const std::vector<ContentFile>& files, const ContentFile*& settings,
                                               std::vector<std::string>& warnings) {
    // `settings` points into `files`, so it is good only until the caller moves or clears them. It
    // stays null when there is no settings asset.
    settings = nullptr;
    for (const ContentFile& file : files) {
        // Of several paths that differ only in case the last one is taken; Run refuses such a set
        // later anyway.
        if (System::StringUtil::EqualsIgnoreCase(file.path, ContentPacker::kSettingsPath)) settings = &file;
    }
    if (settings == nullptr) {
        warnings.push_back(std::string("no settings asset '") + ContentPacker::kSettingsPath +
                           "': no folder is single-file, and the client's preparation needs the settings bundle " +
                           ContentPacker::kSettingsBundle);
        return {};
    }
    // Passing *settings makes a copy, so the file keeps its bytes for the main pass in Run. The
    // Lua switches have no effect on a settings file.
    const PackedAsset asset = AssetConverter(false).Convert(*settings);
    if (asset.typeName != UpdatableGameConfig::TypeName)
        throw PackError("settings file '" + settings->path + "' must have the type " + UpdatableGameConfig::TypeName +
                        ", not '" + asset.typeName + "'");
    std::string error;
    // Reads the converted bytes, so the wrapper with "type" and "value" is already gone and only
    // the record is parsed.
    const std::optional<UpdatableGameConfig> config = System::Json::TryParse<UpdatableGameConfig>(
        std::string_view(reinterpret_cast<const char*>(asset.bytes.data()), asset.bytes.size()), &error);
    if (!config) throw PackError("settings file '" + settings->path + "': " + error);
    // A record without this field counts as an empty list.
    std::vector<std::string> folders = config->SingleFileAbPathes.value_or(std::vector<std::string>{});
    for (const std::string& folder : folders) {
        const std::string lower = ToLowerInvariant(folder);
        // Only files directly in the folder count: a file in "UI/Icons/Small" does not make
        // "UI/Icons" used. An unused entry gives a warning, as it is harmless to the build.
        const bool used = std::any_of(files.begin(), files.end(), [&lower](const ContentFile& file) {
            return ToLowerInvariant(BundleNaming::FolderOf(file.path)) == lower;
        });
        if (!used) warnings.push_back("single-file folder '" + folder + "' holds no file of the content");
    }
    return folders;
}

// BundleArchive::CheckName returns the reason a name is refused, and no value when the name can be
// used.
void CheckName(std::string_view name, const std::string& path, const char* what) {
    if (std::optional<std::string> why = BundleArchive::CheckName(name))
        throw PackError("'" + path + "' gives the " + what + " name '" + std::string(name) +
                        "', which can't be used: " + *why);
}

// Finds bundles whose files could not exist side by side in the output folder: a name equal to the
// manifest's apart from case, or a name another bundle needs as a folder.
void CheckBundleNames(const std::map<std::string, BundlePlan>& bundles, const std::string& manifestName) {
    // Bundle names are lower-case throughout, so only the manifest's name has to be lowered for
    // the comparison.
    const std::string manifestLower = ToLowerInvariant(manifestName);
    for (const auto& [name, plan] : bundles) {
        // front() needs a non-empty plan. Run creates a plan only at the moment it adds an asset
        // to it.
        const std::string& example = plan.assets.front().name;
        if (name == manifestLower)
            throw PackError("'" + example + "' maps to the bundle '" + name + "', which is the manifest bundle '" +
                            manifestName + "' on a file system that ignores case; rename its folder");
        if (name.starts_with(manifestLower + "/"))
            throw PackError("'" + example + "' maps to the bundle '" + name +
                            "', which would need the manifest bundle '" + manifestName +
                            "' to be a folder; rename its folder");
        const std::string asFolder = name + "/";
        // Looking at the next map entry would not do: for "ui.ab" the name "ui.ab-x.ab" sorts
        // before "ui.ab/y.ab", because '-' comes before '/'. lower_bound on "ui.ab/" jumps
        // straight to the first name inside such a folder.
        auto next = bundles.lower_bound(asFolder);
        if (next != bundles.end() && next->first.starts_with(asFolder))
            throw PackError("'" + example + "' maps to the bundle '" + name + "' and '" +
                            next->second.assets.front().name + "' to '" + next->first + "': the file '" + name +
                            "' can't also be a folder; rename one of the folders");
    }
}

// An early check that can name the asset or suggest a remedy. It assumes nothing shrinks by
// deflate, so it can refuse a bundle that would have fitted once compressed; emit checks the
// finished size again.
void CheckLimits(const std::string& bundle, const BundlePlan& plan) {
    constexpr BundleLimits limits;
    if (plan.assets.size() > limits.maxAssets)
        throw PackError("bundle '" + bundle + "' would hold " + std::to_string(plan.assets.size()) +
                        " assets; the client reads at most " + std::to_string(limits.maxAssets) +
                        " (make some folders single-file)");
    uint64_t total = 0;
    uint64_t stored = kBundleOverheadBytes;
    for (const AssetBlob& blob : plan.assets) {
        const uint64_t size = blob.bytes.size();
        // The encryption overhead is counted for unencrypted builds too, so switching encryption
        // on does not push an accepted asset over the limit.
        if (size + BundleCrypto::Overhead > limits.maxAssetBytes)
            throw PackError("'" + blob.name + "' has " + std::to_string(size) +
                            " bytes; the client reads assets of at most " + std::to_string(limits.maxAssetBytes));
        total += size;
        // Two assets of 1000 bytes with 20-byte names come to 65536 + 2 * (1000 + 256 + 40) =
        // 68128 bytes, plus twice the encryption overhead.
        stored += size + BundleCrypto::Overhead + kEntryOverheadBytes + 2 * blob.name.size();
    }
    if (total > limits.maxTotalAssetBytes || stored > limits.maxBundleBytes)
        throw PackError("bundle '" + bundle + "' would hold " + std::to_string(total) +
                        " bytes; the client reads bundles of at most " + std::to_string(limits.maxBundleBytes) +
                        " (make some folders single-file)");
}

// A bundle's name is its path in files.bin and below the output folder.
void CheckBundlePath(const fs::path& out, const std::string& bundle, const std::string& example) {
    // PathFault returns an empty string when the path can be listed, and otherwise the reason.
    if (const std::string fault = HotFileList::PathFault(bundle); !fault.empty())
        throw PackError("'" + example + "' maps to the bundle '" + bundle + "', which files.bin can't list: " + fault);
    if (const std::optional<fs::path> link = PackPaths::LinkedFolderOnTheWay(out, bundle))
        throw PackError("'" + link->generic_string() +
                        "' in the output folder is a link to a folder; kiln-pack does not write through folder links "
                        "(the bundle '" + bundle + "' would land in its target)");
}

// Compares position by position, so the same assets in another order count as different and the
// bundle is written anew.
bool SameAssets(const std::vector<AssetBlob>& a, const std::vector<AssetBlob>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].bytes != b[i].bytes || a[i].meta != b[i].meta)
            return false;
    }
    return true;
}

// The file's bytes when it already holds this bundle: the same bytes, or for
// an encrypted bundle the same assets sealed with the current key.
std::optional<std::vector<uint8_t>> ExistingSame(const fs::path& target, const std::string& bundleName,
                                                 const std::vector<uint8_t>& bytes,
                                                 const std::vector<AssetBlob>& assets, const BundleKey& key) {
    std::error_code ec;
    if (!fs::is_regular_file(target, ec)) return std::nullopt;
    std::ifstream in(target, std::ios::binary);
    std::vector<uint8_t> existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be read counts as different, which leads to writing it again instead of
    // stopping the build.
    if (in.bad()) return std::nullopt;
    if (existing == bytes) return existing;
    // An encrypted archive with other bytes can still hold the same assets, so it is worth
    // opening. Without encryption, differing bytes settle the matter.
    if (!key.enabled()) return std::nullopt;
    try {
        const BundleCrypto::Key derived = BundleCrypto::DeriveKey(key.text());
        const KilnEngine::detail::BundleContents contents = BundleArchive::Read(existing, &derived, BundleLimits{});
        // The `encrypted` test keeps a plain bundle with the same assets from being accepted in an
        // encrypted build.
        if (contents.name == bundleName && contents.encrypted && SameAssets(contents.assets, assets)) return existing;
    } catch (const System::Exception&) {
        // Damaged, another key, another format: written anew.
    }
    return std::nullopt;
}

// Bundle names may contain folders, so the parent is created first; one that already exists is no
// error.
void WriteFile(const fs::path& target, std::span<const uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw PackError("cannot make the folder '" + target.parent_path().generic_string() + "': " + ec.message());
    const KilnEngine::FileAtomic::Result result = KilnEngine::FileAtomic::WriteAllBytes(target.string(), bytes);
    if (!result) throw PackError("cannot write '" + target.generic_string() + "': " + result.error);
}

std::string Md5Hex(std::span<const uint8_t> bytes) {
    return System::Security::Hash::ToHexLower(System::Security::Hash::Md5(bytes));
}

} // namespace

PackResult ContentPacker::Run() {
    PackResult result;
    CheckFolders(m_Options);
    // A bad key stops the build before anything is written.
    std::optional<ListSigner> signer;
    if (m_Options.signKeyFile) signer.emplace(*m_Options.signKeyFile);

    std::unordered_map<std::string, HotFileEntry> previous;
    if (m_Options.previousList) {
        const std::vector<uint8_t> bytes = ReadFileBytes(*m_Options.previousList, "previous list");
        // Keyed by path, so if the list names a path twice the later entry counts.
        for (HotFileEntry& entry : HotFileList::Decode(bytes, *m_Options.previousList))
            previous[entry.path] = std::move(entry);
    }

    std::vector<ContentFile> files = ContentTree::Scan(m_Options.src).TakeFiles();
    const ContentFile* settings = nullptr;
    // The naming must exist before any file is placed, because the settings decide whether a
    // folder gives one bundle or one per file.
    const BundleNaming naming(ReadSingleFileFolders(files, settings, result.warnings));
    if (settings != nullptr) {
        const std::string bundle = naming.BundleFor(settings->path);
        if (bundle != kSettingsBundle)
            throw PackError("the settings asset '" + settings->path + "' would go to '" + bundle +
                            "' (its folder is single-file), but the client reads it from " + kSettingsBundle);
    }

    // Every file placed in its bundle.
    const AssetConverter converter(m_Options.luaEncrypt, m_Options.luaBytecode);
    // Ordered by name: CheckBundleNames searches this order, and the bundles are written and
    // listed in it.
    std::map<std::string, BundlePlan> bundles;
    std::unordered_map<std::string, std::string> bundleOfName; // asset name -> bundle
    std::unordered_map<std::string, std::string> nameOfLower;  // lower-case asset name -> asset name
    for (ContentFile& file : files) {
        const std::string assetName = std::string(AssetConverter::kAssetPrefix) + file.path;
        CheckName(assetName, file.path, "asset");
        const std::string bundle = naming.BundleFor(file.path);
        CheckName(bundle, file.path, "bundle");
        // emplace leaves the earlier entry in place on a clash, so `other` gives the message the
        // asset that came first.
        const auto [other, fresh] = nameOfLower.emplace(ToLowerInvariant(assetName), assetName);
        if (!fresh)
            throw PackError("'" + other->second + "' and '" + assetName +
                            "' differ only in case: the client finds assets ignoring case, so it would read one for "
                            "the other; rename one of them");
        // Moves the whole file away, path included. The asset and bundle names are therefore
        // worked out above, and neither `file` nor `settings` may be used after this.
        PackedAsset asset = converter.Convert(std::move(file));
        // Must come before asset.name is moved into the plan below.
        bundleOfName.emplace(asset.name, bundle);
        BundlePlan& plan = bundles[bundle];
        plan.precompressed = plan.precompressed && asset.precompressed;
        // Pushed even when empty, to keep the index in step with `assets`.
        plan.references.push_back(std::move(asset.references));
        plan.assets.push_back(AssetBlob{std::move(asset.name), std::move(asset.typeName), std::move(asset.bytes),
                                        std::move(asset.meta)});
        ++result.assetCount;
    }
    files.clear();

    const std::string manifestName = KilnEngine::BundleBuilder::ManifestBundleName(kPlatform);
    CheckBundleNames(bundles, manifestName);
    for (const auto& [name, plan] : bundles) CheckLimits(name, plan);
    const fs::path out(m_Options.out);
    for (const auto& [name, plan] : bundles) CheckBundlePath(out, name, plan.assets.front().name);
    // The manifest bundle is not in `bundles`, so its path needs its own check.
    CheckBundlePath(out, manifestName, manifestName);

    // Dependencies: the bundles of the assets prefabs and materials refer to.
    KilnEngine::BundleBuilder graph;
    // Enters every bundle in the graph, including those that depend on nothing and would otherwise
    // not be mentioned to it.
    for (const auto& [name, plan] : bundles) graph.Bundle(name);
    for (auto& [name, plan] : bundles) {
        for (size_t i = 0; i < plan.assets.size(); ++i) {
            for (const std::string& reference : plan.references[i]) {
                // A reference may leave out the prefix or differ in case. "ui/back.png" becomes
                // "Assets/ui/back.png"; if that is not an exact name, the lower-case table leads
                // to "Assets/UI/Back.png" and from there to the bundle "ui.ab". An exact match is
                // tried first.
                std::string target = reference;
                if (!bundleOfName.contains(target) && !target.starts_with(AssetConverter::kAssetPrefix))
                    target = std::string(AssetConverter::kAssetPrefix) + target;
                auto found = bundleOfName.find(target);
                if (found == bundleOfName.end()) {
                    if (auto lower = nameOfLower.find(ToLowerInvariant(target)); lower != nameOfLower.end())
                        found = bundleOfName.find(lower->second);
                }
                if (found == bundleOfName.end()) {
                    result.warnings.push_back("'" + plan.assets[i].name + "' refers to '" + reference +
                                              "', which the content does not hold (the client must find it among "
                                              "its packaged resources)");
                    continue;
                }
                // Assets in the same bundle need no dependency. The others are recorded twice, in
                // the plan for the result and in the graph for the manifest, so both must be kept
                // in step.
                if (found->second != name) {
                    plan.dependencies.insert(found->second);
                    graph.AddDependency(name, found->second);
                }
            }
        }
    }

    const BundleKey key(m_Options.abEncrypt);
    // The text is passed on even when it is empty, here and to each bundle's writer below.
    graph.SetEncryptionKey(key.text());
    const KilnEngine::AssetBundleWriter manifestWriter = graph.MakeManifestBundle(kPlatform);
    // A second copy of the manifest, made so that emit can compare it with the one on disk. It has
    // to match what MakeManifestBundle stores, or an encrypted manifest bundle would be rewritten
    // at every build.
    const std::string manifestJson = KilnEngine::AssetBundleManifest(graph.ComputeManifest()).ToJson();
    BundlePlan manifestPlan;
    manifestPlan.assets.push_back(AssetBlob{KilnEngine::AssetBundleManifest::AssetName,
                                            KilnEngine::AssetBundleManifest::AssetTypeName,
                                            std::vector<uint8_t>(manifestJson.begin(), manifestJson.end()), nullptr});

    // Writing: bundles, the manifest bundle, then the two lists.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw PackError("cannot make the output folder '" + m_Options.out + "': " + ec.message());

    // Writes one finished bundle unless the file on disk already holds it, then records it in the
    // list and in the result. The manifest bundle goes through here as well.
    auto emit = [&](const std::string& name, const BundlePlan& plan, std::vector<uint8_t> bytes) {
        if (bytes.size() > BundleLimits::DefaultMaxBundleBytes)
            throw PackError("bundle '" + name + "' came to " + std::to_string(bytes.size()) +
                            " bytes; the client reads bundles of at most " +
                            std::to_string(BundleLimits::DefaultMaxBundleBytes));
        const fs::path target = out / name;
        PackedBundle packed{name, {}, {plan.dependencies.begin(), plan.dependencies.end()}, true};
        for (const AssetBlob& blob : plan.assets) packed.assets.push_back(blob.name);
        if (std::optional<std::vector<uint8_t>> existing = ExistingSame(target, name, bytes, plan.assets, key)) {
            // The kept file may differ from the new bytes when encrypted. Taking over its bytes
            // makes the hash and size below describe what is really on disk.
            bytes = std::move(*existing);
            packed.rewritten = false;
        } else {
            WriteFile(target, bytes);
        }
        // A bundle with the same hash and size as in the previous list keeps its old version. In a
        // build at version 7, one listed at 5 and unchanged stays at 5, while a new or changed one
        // gets 7. This depends on the previous list alone, not on whether the file was rewritten.
        HotFileEntry entry{m_Options.hotVersion, name, Md5Hex(bytes), static_cast<int64_t>(bytes.size())};
        if (auto before = previous.find(name);
            before != previous.end() && before->second.md5 == entry.md5 && before->second.size == entry.size)
            entry.version = before->second.version;
        result.files.push_back(std::move(entry));
        result.bundles.push_back(std::move(packed));
    };

    for (const auto& [name, plan] : bundles) {
        KilnEngine::AssetBundleWriter writer(name);
        for (const AssetBlob& blob : plan.assets) writer.AddAsset(blob.name, blob.type, blob.bytes, blob.meta);
        // One asset that is not compressed yet is enough to switch deflate on for the whole
        // bundle.
        writer.SetCompression(!plan.precompressed);
        writer.SetEncryptionKey(key.text());
        emit(name, plan, writer.ToBytes());
    }
    emit(manifestName, manifestPlan, manifestWriter.ToBytes());

    const std::vector<uint8_t> list = HotFileList::Encode(result.files);
    WriteFile(out / HotFileList::kFileName, list);
    const fs::path signature = out / ListSigner::kSignatureFileName;
    if (signer) {
        // Signs the very bytes written to the list file, so the list must not be encoded again or
        // changed after this.
        WriteFile(signature, signer->Sign(list));
        result.publicKeyBase64 = signer->PublicKeyBase64();
    } else if (fs::exists(signature, ec)) {
        // The file is left from an earlier signed build and belongs to that build's list, not to
        // the one just written. Failing to remove it stops the build.
        std::error_code removeError;
        if (!fs::remove(signature, removeError))
            throw PackError("cannot remove the stale signature '" + signature.generic_string() +
                            "': " + removeError.message());
        result.warnings.push_back(std::string("removed the stale ") + ListSigner::kSignatureFileName +
                                  " (this build is not signed)");
    }
    // Orders the result for the caller only. The list was encoded above, from entries with the
    // manifest bundle at the end.
    std::sort(result.files.begin(), result.files.end(),
              [](const HotFileEntry& a, const HotFileEntry& b) { return a.path < b.path; });

    RemoteVersion version(m_Options.appVersion);
    version.hot_ver = m_Options.hotVersion;
    version.cfg_ver = m_Options.cfgVersion;
    const std::string versionText = System::Json::Serialize(version, true);
    // Comes after the bundles and the list, so a build that fails before this point leaves the
    // earlier version file as it was.
    WriteFile(out / kVersionFileName,
              std::span(reinterpret_cast<const uint8_t*>(versionText.data()), versionText.size()));

    // Bundles of earlier builds that this one no longer has.
    std::set<std::string> written;
    for (const PackedBundle& bundle : result.bundles) written.insert(bundle.name);
    std::vector<fs::path> stale;
    // Stale files are collected first and removed afterwards, because deleting during the walk
    // could disturb the iterator. The walk does not enter folders that are links.
    for (fs::recursive_directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
        // Only files ending in .ab are candidates, so the lists, the signature and the version
        // file are left alone.
        if (!it->is_regular_file(ec) || it->path().extension() != BundleNaming::kBundleExtension) continue;
        // Uses "/" on each platform, the form in which bundle names are held in `written`.
        const std::string relative = it->path().lexically_relative(out).generic_string();
        if (!written.contains(relative)) stale.push_back(it->path());
    }
    // The file system gives no fixed order; sorting makes warnings and removals come out the same
    // each time.
    std::sort(stale.begin(), stale.end());
    for (const fs::path& path : stale) {
        const std::string relative = path.lexically_relative(out).generic_string();
        if (m_Options.clean) {
            std::error_code removeError;
            if (!fs::remove(path, removeError))
                throw PackError("cannot remove the stale bundle '" + path.generic_string() +
                                "': " + removeError.message());
            result.removed.push_back(relative);
        } else {
            result.warnings.push_back("'" + relative +
                                      "' in the output folder is not part of this build (--clean removes it)");
        }
    }
    return result;
}

} // namespace App::Pack
