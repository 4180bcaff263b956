#pragma once
// BundleBuilder: a content tree of bundles with their dependencies, written
// as bundle files plus the manifest bundle ("<platform>.ab" with the asset
// "assetbundlemanifest").
//
// Dependencies: cycles are allowed, as the engine's build allows them; the
// closure of every bundle still ends, and no bundle lists itself. A bundle's
// full list is in load order: depth first, each dependency after its own
// dependencies, siblings in the order they were added. For a -> {b, d},
// b -> c that is [c, b, d]. A dependency on a bundle the build does not hold
// is a System::ArgumentException when the manifest is made.

#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/AssetBundleWriter.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class BundleBuilder {
public:
    static constexpr std::string_view DefaultPlatform = "Android";
    static constexpr std::string_view BundleExtension = ".ab";

    // The writer of a bundle, made on first use.
    AssetBundleWriter& Bundle(const std::string& bundleName);
    bool HasBundle(std::string_view bundleName) const;
    std::vector<std::string> GetBundleNames() const;

    // `bundleName` needs `dependsOn` loaded first; repeated pairs count once.
    void AddDependency(const std::string& bundleName, const std::string& dependsOn);

    // Applied to every bundle written, the manifest bundle included.
    void SetEncryptionKey(std::string_view keyText);

    std::map<std::string, AssetBundleManifest::Entry, std::less<>> ComputeManifest() const;
    static std::string ManifestBundleName(std::string_view platform = DefaultPlatform) {
        return std::string(platform) + std::string(BundleExtension);
    }
    AssetBundleWriter MakeManifestBundle(std::string_view platform = DefaultPlatform) const;

    // Writes <folder>/<bundle name> for each bundle (sub-folders made) and
    // <folder>/<platform>.ab. System::IOException on a failed write.
    void Build(const std::string& outputFolder, std::string_view platform = DefaultPlatform) const;

private:
    std::vector<std::string> Closure(const std::string& bundleName) const;

    std::vector<std::string> m_Order;
    std::map<std::string, std::unique_ptr<AssetBundleWriter>, std::less<>> m_Bundles;
    std::map<std::string, std::vector<std::string>, std::less<>> m_Direct;
    std::string m_Key;
};

} // namespace KilnEngine
