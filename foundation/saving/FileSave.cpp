/*
 * Stores key-value settings as one JSON object, held in memory and written to a file in the
 * persistent data folder. The first access through SavedDic loads the file, and getters and
 * setters then work on that table. Each change marks it dirty through Changed, which saves at once
 * in immediate mode; otherwise the write waits for a Save call, an application pause or the exit.
 * Values keep their kind, so a getter of another kind returns its default instead of converting.
 */
#include "foundation/saving/FileSave.h"

#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/Json.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

namespace Saving {

namespace {

using System::Json::ordered_json;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// SetFloat and Normalize both go through here, so a float has the same form in the table whether
// it was just set or read from the file.
ordered_json FloatValue(float value) { return ordered_json(System::Json::detail::ShortestFloatAsDouble(value)); }

// What a member read back from the file becomes in the table: integral
// numbers within 32 bits are ints, every other number a float.
ordered_json Normalize(const ordered_json& value) {
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own branch, where a value above the int64 range can't turn negative.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const int64_t number = value.get<int64_t>();
        if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
            return ordered_json(static_cast<int32_t>(number));
        }
        // Too wide for GetInt, which reads 32 bits: -3000000000 is kept as a float and is then
        // found by GetFloat.
        return FloatValue(static_cast<float>(number));
    }
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        // 2147483647 stays an int, while 2147483648 becomes a float.
        if (number <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return ordered_json(static_cast<int32_t>(number));
        }
        return FloatValue(static_cast<float>(number));
    }
    if (value.is_number_float()) return FloatValue(static_cast<float>(value.get<double>()));
    return value;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw System::IOException("cannot open " + path + ": " + std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw System::IOException("cannot read " + path);
    return text;
}

// Empty text counts as blank, so an empty file means no saved values and not a parse error.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Checked before the table is touched: Save serialises the whole table in one go, so a single text
// the serialiser refuses would hold back every other entry.
void RequireUtf8(std::string_view text, const std::string& key, const char* what) {
    if (!System::Text::IsValidUtf8(text)) {
        throw System::ArgumentException(std::string("FileSave.SetString: ") + what + " of key '" + key +
                                        "' is not valid UTF-8");
    }
}

} // namespace

// Without a delegate manager nothing triggers a save on pause or exit, which leaves immediate mode
// and direct Save calls.
FileSave::FileSave() : m_SavedDic(ordered_json::object()) {
    m_Events = ManagerBuilder::Get<DelegateManager>();
    if (m_Events) {
        m_Events->OnApplicationPauseChanged += System::Action<bool>::FromMethod(this, &FileSave::OnPauseChanged);
        m_Events->OnApplicationExit += System::Action<>::FromMethod(this, &FileSave::OnExit);
    }
}

// Nothing is written here, so pending changes need a Save before the object goes.
FileSave::~FileSave() {
    // The handlers point at this object; the manager may outlive it.
    if (m_Events) {
        m_Events->OnApplicationPauseChanged -= System::Action<bool>::FromMethod(this, &FileSave::OnPauseChanged);
        m_Events->OnApplicationExit -= System::Action<>::FromMethod(this, &FileSave::OnExit);
    }
}

const std::string& FileSave::SavePath() {
    if (!m_SavePathBuilt) {
        const std::string folder = KilnEngine::Application::persistentDataPath();
        if (!folder.empty()) m_SavePath = folder + "/" + SAVE_FILE_NAME;
        // Set even when the folder is empty: the path then stays empty for the life of this
        // object, nothing is loaded, and Save returns with the changes still dirty.
        m_SavePathBuilt = true;
    }
    return m_SavePath;
}

FileSave::Table& FileSave::SavedDic() {
    if (m_Loaded) return m_SavedDic;
    // Set before the work, so a load that fails is not tried again at each access. Loading doesn't
    // mark the table dirty either, so reading alone causes no write.
    m_Loaded = true;
    m_SavedDic = ordered_json::object();
    const std::string& path = SavePath();
    std::error_code ec;
    // The error_code overload doesn't throw; a path that can't be examined is treated as having no
    // file.
    if (path.empty() || !std::filesystem::exists(path, ec)) return m_SavedDic;
    try {
        std::string text = ReadWholeFile(path);
        std::string_view body = text;
        if (body.substr(0, kUtf8Bom.size()) == kUtf8Bom) body.remove_prefix(kUtf8Bom.size());
        if (IsBlank(body)) return m_SavedDic;
        ordered_json parsed = System::Json::ParseValue(body);
        if (parsed.is_null()) return m_SavedDic;
        if (!parsed.is_object()) {
            throw System::FormatException(std::string("expected a JSON object, got ") + parsed.type_name());
        }
        // Keys are unique already: normalised in place, not inserted one by one (a search each).
        for (ordered_json& value : parsed) value = Normalize(value);
        m_SavedDic = std::move(parsed);
    } catch (const std::exception& e) {
        m_SavedDic = ordered_json::object();
        KilnEngine::Debug::LogWarning(System::Format(LoadWarningFormat, std::string(e.what())));
    }
    return m_SavedDic;
}

// Call this after the table is edited, since immediate mode serialises it right here.
void FileSave::Changed() {
    m_IsDirty = true;
    if (ImmediatelySaveMode) Save();
}

std::optional<std::string> FileSave::GetString(const std::string& key,
                                               const std::optional<std::string>& defaultValue) {
    const Table& table = SavedDic();
    auto it = table.find(key);
    // A key set to no value is stored as JSON null, so HasKey reports it while GetString returns
    // the default.
    if (it == table.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

std::optional<std::string> FileSave::GetString(const std::string& key) { return GetString(key, std::nullopt); }

int FileSave::GetInt(const std::string& key, int defaultValue) {
    const Table& table = SavedDic();
    auto it = table.find(key);
    // SetInt and Normalize let in only integers that fit 32 bits, so the read below loses nothing.
    if (it == table.end() || !it->is_number_integer()) return defaultValue;
    return it->get<int32_t>();
}

int FileSave::GetInt(const std::string& key) { return GetInt(key, 0); }

float FileSave::GetFloat(const std::string& key, float defaultValue) {
    const Table& table = SavedDic();
    auto it = table.find(key);
    // A whole number in the file, such as 1, is loaded as an int, so it gives the default here;
    // 1.0 is found.
    if (it == table.end() || !it->is_number_float()) return defaultValue;
    return static_cast<float>(it->get<double>());
}

float FileSave::GetFloat(const std::string& key) { return GetFloat(key, 0.0f); }

bool FileSave::HasKey(const std::string& key) { return SavedDic().contains(key); }

void FileSave::SetString(const std::string& key, const std::optional<std::string>& value) {
    RequireUtf8(key, key, "the key");
    if (value) RequireUtf8(*value, key, "the text");
    SavedDic()[key] = value ? ordered_json(*value) : ordered_json(nullptr);
    Changed();
}

void FileSave::SetInt(const std::string& key, int value) {
    RequireUtf8(key, key, "the key");
    SavedDic()[key] = ordered_json(static_cast<int32_t>(value));
    Changed();
}

void FileSave::SetFloat(const std::string& key, float value) {
    RequireUtf8(key, key, "the key");
    SavedDic()[key] = FloatValue(value);
    Changed();
}

void FileSave::DeleteKey(const std::string& key) {
    Table& table = SavedDic();
    auto it = table.find(key);
    // Deleting an unknown key leaves the dirty flag alone and so causes no write.
    if (it == table.end()) return;
    table.erase(it);
    Changed();
}

void FileSave::DeleteAll() {
    // Going through SavedDic loads the file first, so no later access can bring the old entries
    // back.
    SavedDic() = ordered_json::object();
    Changed();
}

void FileSave::Save() {
    if (!m_IsDirty) return;
    const std::string& path = SavePath();
    if (path.empty()) return;
    std::string text;
    try {
        text = System::Json::SerializeValue(SavedDic());
    } catch (const std::exception&) {
        return; // stays dirty; the next save tries again
    }
    // The flag is cleared only after a successful write; after a failed one the next Save tries
    // again.
    if (KilnEngine::FileAtomic::WriteAllText(path, text)) m_IsDirty = false;
}

void FileSave::OnPauseChanged(bool paused) {
    // Coming back from a pause needs no save.
    if (paused) Save();
}

void FileSave::OnExit() { Save(); }

} // namespace Saving
