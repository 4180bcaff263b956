/*
 * Converts the bundle dependency table between JSON and a map sorted by bundle name, and answers
 * dependency queries from that map. ParseJson throws at the first thing wrong, so no partly filled
 * table comes out, and it reads the same keys that ToJson writes. The "all" lists are taken as
 * given, not worked out from the direct ones.
 */
#include "kiln/engine/assets/AssetBundleManifest.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"

namespace KilnEngine {

namespace {
std::vector<std::string> ReadNames(const nlohmann::ordered_json& value, const std::string& where) {
    if (!value.is_array()) throw System::FormatException("manifest: " + where + " must be an array of names");
    std::vector<std::string> names;
    names.reserve(value.size());
    for (const auto& item : value) {
        // The type test must come first, because get_ref throws the library's own type_error on a
        // value that is not a string.
        if (!item.is_string() || item.get_ref<const std::string&>().empty())
            throw System::FormatException("manifest: " + where + " holds a value that is not a bundle name");
        names.push_back(item.get<std::string>());
    }
    return names;
}
} // namespace

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(m_Bundles.size());
    for (const auto& entry : m_Bundles) names.push_back(entry.first);
    return names;
}

// An unknown bundle and one without dependencies give the same empty list.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundleName) const {
    auto it = m_Bundles.find(bundleName);
    return it == m_Bundles.end() ? std::vector<std::string>{} : it->second.all;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    auto it = m_Bundles.find(bundleName);
    return it == m_Bundles.end() ? std::vector<std::string>{} : it->second.direct;
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
    // nlohmann turns a braced list of pairs that each start with a string into an object, so each
    // bundle gets an object with two arrays, not a nested array.
    for (const auto& [name, entry] : m_Bundles)
        bundles[name] = {{"dependencies", entry.direct}, {"all", entry.all}};
    nlohmann::ordered_json root = {{"format", FormatVersion}, {"bundles", std::move(bundles)}};
    return System::Json::SerializeValue(root, true);
}

std::map<std::string, AssetBundleManifest::Entry, std::less<>> AssetBundleManifest::ParseJson(std::string_view text) {
    const nlohmann::ordered_json root = System::Json::ParseValue(text);
    if (!root.is_object()) throw System::FormatException("manifest: not a JSON object");
    const auto format = root.find("format");
    // The order of the tests matters, as get throws on a value that is not a number. A number
    // stored as floating point is refused even if it equals the version.
    if (format == root.end() || !format->is_number_integer() || format->get<int64_t>() != FormatVersion)
        throw System::FormatException("manifest: unsupported format (expected " + std::to_string(FormatVersion) + ")");
    const auto bundles = root.find("bundles");
    if (bundles == root.end() || !bundles->is_object()) throw System::FormatException("manifest: no bundle table");
    std::map<std::string, Entry, std::less<>> result;
    for (const auto& [name, value] : bundles->items()) {
        if (!value.is_object()) throw System::FormatException("manifest: entry '" + name + "' is not an object");
        Entry entry;
        // Both lists are optional and stay empty when absent, but one that is present and not an
        // array, null included, throws.
        if (auto d = value.find("dependencies"); d != value.end()) entry.direct = ReadNames(*d, name + ".dependencies");
        if (auto a = value.find("all"); a != value.end()) entry.all = ReadNames(*a, name + ".all");
        result.emplace(name, std::move(entry));
    }
    return result;
}

} // namespace KilnEngine
