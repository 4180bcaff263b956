/*
 * Turns the configuration text into a table of immutable records, one per event name. ReadRecord
 * checks the fields through ReadInt and ReadArray, which throw invalid_argument on a bad value.
 * ParseAudioConfigs catches that, names the event and gives up the whole table, so a caller gets a
 * complete table or none.
 */
#include "client/audio/AudioConfigStruct.h"

#include "kiln/base/Json.h"

#include <limits>
#include <stdexcept>

namespace Manager {

namespace {

using Json = System::Json::ordered_json;

int32_t ReadInt(const Json& record, const char* key) {
    const auto found = record.find(key);
    // Absent and null both read as 0, so a record may leave out numbers it does not need.
    if (found == record.end() || found->is_null()) return 0;
    if (!found->is_number_integer()) throw std::invalid_argument(std::string("'") + key + "' is not an integer");
    const int64_t value = found->get<int64_t>();
    // The value is read as 64 bits first, so 3000000000 is rejected here instead of being changed
    // by the cast below.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw std::invalid_argument(std::string("'") + key + "' is out of range");
    return static_cast<int32_t>(value);
}

template <class T, class Read>
std::vector<T> ReadArray(const Json& record, const char* key, Read read) {
    std::vector<T> values;
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return values;
    if (!found->is_array()) throw std::invalid_argument(std::string("'") + key + "' is not an array");
    values.reserve(found->size());
    // The key is passed along so that the reader's error text can name the field.
    for (const Json& item : *found) values.push_back(read(item, key));
    return values;
}

AudioConfigStruct ReadRecord(const Json& record) {
    if (!record.is_object()) throw std::invalid_argument("the record is not an object");
    AudioConfigStruct config;
    if (const auto id = record.find("id"); id != record.end() && !id->is_null()) {
        if (!id->is_string()) throw std::invalid_argument("'id' is not a string");
        config.id = id->get<std::string>();
    }
    config.volume_scale = ReadInt(record, "volume_scale");
    config.effect_on_bgm_volume = ReadInt(record, "effect_on_bgm_volume");
    config.loop = ReadInt(record, "loop");
    config.multiple_play = ReadInt(record, "multiple_play");
    config.play_type = ReadInt(record, "play_type");
    config.weight = ReadArray<int32_t>(record, "weight", [](const Json& item, const char* key) {
        if (!item.is_number_integer()) throw std::invalid_argument(std::string("'") + key + "' holds a non-integer");
        const int64_t value = item.get<int64_t>();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument(std::string("'") + key + "' holds a value out of range");
        return static_cast<int32_t>(value);
    });
    config.audio_list = ReadArray<std::string>(record, "audio_list", [](const Json& item, const char* key) {
        if (!item.is_string()) throw std::invalid_argument(std::string("'") + key + "' holds a non-string");
        return item.get<std::string>();
    });
    return config;
}

} // namespace

std::shared_ptr<AudioConfigTable> ParseAudioConfigs(std::string_view text, std::string& error) {
    error.clear();
    // Blank text is not an error: null is returned with error left empty, the same answer as for a
    // JSON null.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return nullptr;
    std::optional<Json> root = System::Json::TryParseValue(text, &error);
    if (!root) return nullptr;
    if (root->is_null()) return nullptr;
    if (!root->is_object()) {
        error = "the configuration is not an object";
        return nullptr;
    }
    auto table = std::make_shared<AudioConfigTable>();
    for (auto it = root->begin(); it != root->end(); ++it) {
        try {
            // Sharing the records as const lets a sound that is playing keep its record after a
            // reload drops the table.
            table->insert_or_assign(it.key(), std::make_shared<const AudioConfigStruct>(ReadRecord(it.value())));
        } catch (const std::invalid_argument& bad) {
            // One bad record discards those already read. The text looks like: event 'click':
            // 'loop' is not an integer.
            error = "event '" + it.key() + "': " + bad.what();
            return nullptr;
        }
    }
    return table;
}

} // namespace Manager
