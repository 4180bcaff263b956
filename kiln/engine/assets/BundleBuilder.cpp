/*
 * Collects bundle writers and dependency pairs, then turns them into bundle files plus one
 * manifest bundle. Bundles and dependencies may be added in any order, because names are matched
 * against each other only when ComputeManifest runs. That step checks both ends of each pair, then
 * has Closure flatten the direct lists into a load order per bundle. Build makes the manifest
 * before it writes a file, so a dependency on an unknown bundle throws with nothing written.
 */
#include "kiln/engine/assets/BundleBuilder.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <functional>
#include <set>

namespace KilnEngine {

AssetBundleWriter& BundleBuilder::Bundle(const std::string& bundleName) {
    auto it = m_Bundles.find(bundleName);
    if (it != m_Bundles.end()) return *it->second;
    auto writer = std::make_unique<AssetBundleWriter>(bundleName); // checks the name
    AssetBundleWriter& ref = *writer;
    // Reached only once the constructor has accepted the name, so a rejected name leaves both the
    // map and the order list unchanged.
    m_Bundles.emplace(bundleName, std::move(writer));
    m_Order.push_back(bundleName);
    return ref;
}

bool BundleBuilder::HasBundle(std::string_view bundleName) const { return m_Bundles.find(bundleName) != m_Bundles.end(); }

std::vector<std::string> BundleBuilder::GetBundleNames() const { return m_Order; }

void BundleBuilder::AddDependency(const std::string& bundleName, const std::string& dependsOn) {
    if (bundleName.empty() || dependsOn.empty())
        throw System::ArgumentException("BundleBuilder.AddDependency: empty bundle name");
    auto& list = m_Direct[bundleName];
    if (dependsOn != bundleName && std::find(list.begin(), list.end(), dependsOn) == list.end())
        list.push_back(dependsOn);
}

void BundleBuilder::SetEncryptionKey(std::string_view keyText) { m_Key = std::string(keyText); }

// Emits a bundle when its children are used up, which puts dependencies first. With a -> b and b
// -> a, Closure("a") pushes b, finds a already visited, emits b, then pops a unlisted: [b].
std::vector<std::string> BundleBuilder::Closure(const std::string& bundleName) const {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> visited{bundleName};
    // Explicit stack of (bundle, next child) so deep chains can't overflow the call stack.
    std::vector<std::pair<std::string, size_t>> stack{{bundleName, 0}};
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        auto direct = m_Direct.find(current);
        if (direct == m_Direct.end() || next >= direct->second.size()) {
            // Copied because current refers into the stack element that pop_back destroys.
            const std::string done = current;
            stack.pop_back();
            if (done != bundleName) out.push_back(done);
            continue;
        }
        const std::string& child = direct->second[next++];
        // emplace_back may reallocate the stack and leave current and next dangling, so next is
        // advanced beforehand. child refers into m_Direct and stays valid.
        if (visited.insert(child).second) stack.emplace_back(child, 0);
    }
    return out;
}

std::map<std::string, AssetBundleManifest::Entry, std::less<>> BundleBuilder::ComputeManifest() const {
    for (const auto& [name, list] : m_Direct) {
        if (!HasBundle(name))
            throw System::ArgumentException("BundleBuilder: dependencies given for '" + name + "', which is not built");
        for (const std::string& dependency : list)
            if (!HasBundle(dependency))
                throw System::ArgumentException("BundleBuilder: '" + name + "' depends on '" + dependency +
                                                "', which is not built");
    }
    std::map<std::string, AssetBundleManifest::Entry, std::less<>> manifest;
    for (const std::string& name : m_Order) {
        AssetBundleManifest::Entry entry;
        if (auto direct = m_Direct.find(name); direct != m_Direct.end()) entry.direct = direct->second;
        entry.all = Closure(name);
        manifest.emplace(name, std::move(entry));
    }
    return manifest;
}

AssetBundleWriter BundleBuilder::MakeManifestBundle(std::string_view platform) const {
    const std::string json = AssetBundleManifest(ComputeManifest()).ToJson();
    AssetBundleWriter writer(ManifestBundleName(platform));
    writer.AddAsset(AssetBundleManifest::AssetName, AssetBundleManifest::AssetTypeName,
                    std::vector<uint8_t>(json.begin(), json.end()));
    writer.SetEncryptionKey(m_Key);
    return writer;
}

void BundleBuilder::Build(const std::string& outputFolder, std::string_view platform) const {
    const AssetBundleWriter manifest = MakeManifestBundle(platform); // validates dependencies first
    for (const std::string& name : m_Order) {
        // A copy, so the build's key is not set on the writer that Bundle() hands out.
        AssetBundleWriter writer = *m_Bundles.at(name);
        if (!m_Key.empty()) writer.SetEncryptionKey(m_Key);
        writer.WriteToFile(outputFolder + "/" + name);
    }
    // Written last: if a bundle fails to write, the exception leaves before a new manifest can
    // describe it.
    manifest.WriteToFile(outputFolder + "/" + manifest.bundleName());
}

} // namespace KilnEngine
