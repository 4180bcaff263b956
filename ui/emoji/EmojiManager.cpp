/*
 * Keeps one static table from emoji key to atlas cell, filled by three routes. SetEmojiData starts
 * afresh and refuses a repeated key, while AddOneEmojiData and AppendEmojiData overwrite an
 * existing entry. Record fields are parsed from text and JSON fields must be real numbers; both
 * are checked against the range of a float before the cast.
 */
#include "ui/emoji/EmojiManager.h"

#include "ui/seams/UIAssetLoader.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/TextAsset.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace Emoji {

EmojiManager::Table EmojiManager::s_EmojisDic;

namespace {

float ParseNumber(const std::optional<std::string>& text, const char* field) {
    if (!text) throw System::FormatException(System::Format("EmojiManager.SetEmojiData, record without \"{0}\"", field));
    const char* begin = text->c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Text after the number is refused, apart from spaces and tabs: "1.5 " passes and "1.5x"
    // throws. strtod also accepts "inf" and "nan", hence the finite check. The limit lies just
    // below the largest float, so the cast cannot overflow.
    if (end == begin || !end || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 3.4e38)
        throw System::FormatException(
            System::Format("EmojiManager.SetEmojiData, \"{0}\" is not a number: {1}", field, *text));
    return static_cast<float>(value);
}

float JsonNumber(const nlohmann::json& element, const char* field) {
    const auto found = element.find(field);
    if (found == element.end() || !found->is_number()) throw System::FormatException(field);
    const double value = found->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) throw System::FormatException(field);
    return static_cast<float>(value);
}

} // namespace

void EmojiManager::SetEmojiData(const std::vector<Record>& records) {
    s_EmojisDic = Table();
    for (const Record& record : records) {
        if (!record.key) throw System::FormatException("EmojiManager.SetEmojiData, record without \"key\"");
        // All three numbers are parsed before the insert, so a record with a bad one adds nothing
        // itself.
        const EmojiData data{ParseNumber(record.x, "x"), ParseNumber(record.y, "y"), ParseNumber(record.size, "size")};
        if (!s_EmojisDic.emplace(*record.key, data).second)
            throw System::ArgumentException("EmojiManager.SetEmojiData, an item with the same key has already been added: " +
                                            *record.key);
    }
}

void EmojiManager::AddOneEmojiData(const std::string& key, float x, float y, float size) {
    s_EmojisDic[key] = EmojiData{x, y, size};
}

std::vector<std::pair<std::string, EmojiData>> EmojiManager::ParseJson(std::string_view json) {
    // With exceptions turned off, bad syntax gives a discarded value, which becomes the same
    // FormatException as a wrong shape.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_array()) throw System::FormatException("not a JSON array");
    std::vector<std::pair<std::string, EmojiData>> entries;
    entries.reserve(root.size());
    for (const nlohmann::json& element : root) {
        if (!element.is_object()) throw System::FormatException("element is not an object");
        const auto key = element.find("key");
        if (key == element.end() || !key->is_string()) throw System::FormatException("key");
        entries.emplace_back(key->get<std::string>(),
                             EmojiData{JsonNumber(element, "x"), JsonNumber(element, "y"), JsonNumber(element, "size")});
    }
    return entries;
}

void EmojiManager::AppendEmojiData(const std::string& path, System::Action<> callback) {
    UC::Seams::UIAssetLoader::Load<KilnEngine::TextAsset>(
        path, Assets::AssetCacheLevel::Resident,
        System::Action<KilnEngine::Ref<KilnEngine::TextAsset>>([path, callback](KilnEngine::Ref<KilnEngine::TextAsset> asset) {
            if (asset) {
                try {
                    // ParseJson finishes the whole list before the first entry is set, so a
                    // malformed asset leaves the table untouched. When a key occurs twice, the
                    // later entry wins.
                    for (auto& [key, data] : ParseJson(asset->text())) s_EmojisDic[key] = data;
                } catch (const std::exception&) {
                    // The content is the game's; only the path goes to the log.
                    KilnEngine::Debug::LogError("EmojiManager.AppendEmojiData, malformed emoji table:" + path);
                }
            }
            // Stands outside the try, so an exception thrown by the callback is not logged as a
            // malformed table.
            if (callback) callback();
        }));
}

} // namespace Emoji
