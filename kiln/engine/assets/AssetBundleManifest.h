#pragma once
// AssetBundleManifest: the content build's list of bundles and, for each, all
// the bundles it depends on directly or through others. It is the asset
// "assetbundlemanifest" of the manifest bundle, which is named after the
// platform ("Android.ab").
//
// Stored form (JSON bytes of the asset, written by BundleBuilder):
//   {"format": 1, "bundles": {"a.ab": {"dependencies": ["c.ab", "b.ab"],
//                                      "all": ["c.ab", "b.ab"]}, ...}}
// "dependencies" are the direct ones, "all" the closure in load order
// (a bundle's own dependencies come before it; see BundleBuilder).

#include "kiln/engine/Object.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class AssetBundleManifest : public Object {
public:
    static constexpr const char* AssetTypeName = "AssetBundleManifest";
    static constexpr const char* AssetName = "assetbundlemanifest";
    static constexpr int FormatVersion = 1;

    struct Entry {
        std::vector<std::string> direct;
        std::vector<std::string> all;
    };

    AssetBundleManifest() = default;
    explicit AssetBundleManifest(std::map<std::string, Entry, std::less<>> bundles) : m_Bundles(std::move(bundles)) {}

    // Every bundle name, sorted.
    std::vector<std::string> GetAllAssetBundles() const;
    // The closure of a bundle; empty for a name the manifest does not list.
    std::vector<std::string> GetAllDependencies(std::string_view bundleName) const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;
    bool Contains(std::string_view bundleName) const { return m_Bundles.find(bundleName) != m_Bundles.end(); }

    // The stored form, and back (System::FormatException naming the fault).
    std::string ToJson() const;
    static std::map<std::string, Entry, std::less<>> ParseJson(std::string_view text);

private:
    std::map<std::string, Entry, std::less<>> m_Bundles;
};

} // namespace KilnEngine
