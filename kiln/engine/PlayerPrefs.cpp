/*
 * Keeps typed preferences in one process-wide Store and mirrors it to a JSON file. The public
 * calls reach the store through Access, which takes g_Lock and loads the file on first use; the
 * two test resets and the end of Save take the lock directly. Changes raise a revision counter,
 * and Save writes only when that counter differs from the one last saved. Save copies the store to
 * text under the lock and writes the file after releasing it, so revision and generation numbers
 * decide afterwards what the write counts for.
 */
#include "kiln/engine/PlayerPrefs.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/JsonOrderedParse.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <type_traits>
#include <variant>

namespace KilnEngine {

namespace {
using Json = nlohmann::ordered_json;
using Value = std::variant<std::string, int32_t, float>;

constexpr const char* kTypeKey = "t";
constexpr const char* kValueKey = "v";
constexpr const char* kStringType = "s";
constexpr const char* kIntType = "i";
constexpr const char* kFloatType = "f";
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kNegInfinity = "-Infinity";

struct Store {
    bool loaded = false;
    std::string path;
    // std::map keeps the file in key order, so equal stores write equal files.
    std::map<std::string, Value, std::less<>> values;
    // The store is clean while the two counters are equal. Loading sets both to 0, a first SetInt
    // makes revision 1, and a successful Save then sets savedRevision to 1.
    uint64_t revision = 0;
    uint64_t savedRevision = 0;
    bool warnedNoFolder = false;
    bool subscribed = false;
};

// Guards the Store and g_Generation. It is not recursive, so code running under it must not call
// back into PlayerPrefs. Save takes g_SaveLock first and this one second; keep that order.
std::mutex g_Lock;
// Bumped by every reload, so a save that finishes after one can tell that
// the store it wrote is gone.
uint64_t g_Generation = 0;
// Serialises whole saves, so the file always ends with the newest snapshot.
std::mutex g_SaveLock;

Store& State() {
    static Store store;
    return store;
}

// Identities for subscribe/unsubscribe; copies of one delegate compare equal.
const System::Action<bool>& PauseHandler() {
    static const System::Action<bool> handler([](bool paused) {
        // Only the change to paused saves; the resume notification is ignored.
        if (paused) PlayerPrefs::Save();
    });
    return handler;
}

const System::Action<>& QuitHandler() {
    static const System::Action<> handler([] { PlayerPrefs::Save(); });
    return handler;
}

// Decodes each sequence to its code point and checks the result. For example C3 A9 gives 3 from
// the lead byte, then 3 << 6 | 0x29 = 0xE9, which passes the two-byte minimum of 0x80; C0 80
// decodes to 0 and is refused as overlong.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t codePoint;
        uint32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            length = 2, codePoint = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, codePoint = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, codePoint = c & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte (80 to BF) where a sequence should start, or a lead byte of F8
            // and above.
            return false;
        }
        // Refuses a sequence cut off by the end of the text, and keeps the loop below from reading
        // past it.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The setters call this before they touch the store, so a refused key or value leaves the old
// entry as it was. Without it the bad text would only surface later, when dump() throws on it
// during a save.
void RequireUtf8(std::string_view text, const char* method, const char* what) {
    if (!IsValidUtf8(text)) {
        throw System::ArgumentException(std::string("PlayerPrefs.") + method + ", " + what + " is not valid UTF-8");
    }
}

// JSON has no NaN or infinity, and nlohmann would write them as null, so they go out as strings.
// Widening a finite float to double is exact, so the same float comes back on reading.
Json FloatToJson(float value) {
    if (std::isnan(value)) return kNaN;
    if (std::isinf(value)) return value > 0 ? kInfinity : kNegInfinity;
    return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const Json& v) {
    if (v.is_number()) {
        // Whole numbers are accepted too, so a value of 3 reads as 3.0f. The negated comparison
        // below also turns away a NaN.
        double d = v.get<double>();
        // Out of float range can't have been written by us (and the cast would be undefined).
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
        return static_cast<float>(d);
    }
    if (!v.is_string()) return std::nullopt;
    const auto& text = v.get_ref<const std::string&>();
    if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
    if (text == kInfinity) return std::numeric_limits<float>::infinity();
    if (text == kNegInfinity) return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

std::optional<int32_t> IntFromJson(const Json& v) {
    // Unsigned values go first because is_number_integer() is true for them as well. Read as
    // int64_t, 18446744073709551615 would become -1 and pass the range check below.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    if (!v.is_number_integer()) return std::nullopt;
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(i);
}

// Caller holds g_Lock. An ordered_json keeps insertion order, so the map's key order reaches the
// file. A float 0.5 under "volume" becomes "volume": {"t": "f", "v": 0.5}, indented by one tab per
// level.
std::string Serialize(const Store& store) {
    Json root = Json::object();
    for (const auto& [key, value] : store.values) {
        Json entry = Json::object();
        if (auto* s = std::get_if<std::string>(&value)) {
            entry[kTypeKey] = kStringType;
            entry[kValueKey] = *s;
        } else if (auto* i = std::get_if<int32_t>(&value)) {
            entry[kTypeKey] = kIntType;
            entry[kValueKey] = *i;
        } else {
            entry[kTypeKey] = kFloatType;
            entry[kValueKey] = FloatToJson(std::get<float>(value));
        }
        root[key] = std::move(entry);
    }
    return root.dump(1, '\t');
}

// Reads the whole file; throws System::Exception with the reason when its
// shape is wrong (a partly valid file is treated as damaged as a whole).
std::map<std::string, Value, std::less<>> Parse(const std::string& text) {
    Json root;
    try {
        // Library exceptions are translated because Loaded catches only System::Exception.
        root = System::Json::ParseOrdered(text);
    } catch (const nlohmann::json::exception& e) {
        throw System::FormatException(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) throw System::FormatException("top level is not an object");
    std::map<std::string, Value, std::less<>> values;
    for (const auto& [key, entry] : root.items()) {
        if (!entry.is_object() || !entry.contains(kTypeKey) || !entry.contains(kValueKey) ||
            !entry[kTypeKey].is_string()) {
            throw System::FormatException("entry without type and value");
        }
        const auto& type = entry[kTypeKey].get_ref<const std::string&>();
        const Json& v = entry[kValueKey];
        // Type and value must agree: "i" with 1.5 gives an empty optional and falls through to the
        // throw. The tests below ask whether a value was obtained, so a stored 0 is still
        // accepted.
        if (type == kStringType && v.is_string()) {
            values.emplace(key, v.get<std::string>());
        } else if (auto i = type == kIntType ? IntFromJson(v) : std::nullopt) {
            values.emplace(key, *i);
        } else if (auto f = type == kFloatType ? FloatFromJson(v) : std::nullopt) {
            values.emplace(key, *f);
        } else {
            throw System::FormatException("entry with a bad type or value");
        }
    }
    return values;
}

enum class FileRead { Missing, Read, Failed };

// Fills text only for Read and reason only for Failed. Missing is the normal state before the
// first save and is not reported.
FileRead ReadFile(const std::string& path, std::string& text, std::string& reason) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        // A missing file may come with an error code of its own, which is no failure. Other
        // errors, such as denied access, mean the file's state is unknown.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            reason = ec.message();
            return FileRead::Failed;
        }
        return FileRead::Missing;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        reason = "not a regular file";
        return FileRead::Failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot open";
        return FileRead::Failed;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        reason = "read error";
        return FileRead::Failed;
    }
    text = buffer.str();
    return FileRead::Read;
}

// Has to run before the Store is replaced: a fresh Store says it is not subscribed, so handlers
// left in place would be added a second time on the next load.
void Unsubscribe(Store& store) {
    if (!store.subscribed) return;
    Application::PauseChanged().Remove(PauseHandler());
    Application::Quitting().Remove(QuitHandler());
    store.subscribed = false;
}

// Caller holds g_Lock. A damage report goes to `report`, logged by the
// caller after unlocking (a log handler may read preferences itself).
Store& Loaded(std::string& report) {
    Store& store = State();
    if (store.loaded) return store;
    // Set before reading, so a file that fails to load is reported once and not read again on
    // every access.
    store.loaded = true;
    store.values.clear();
    store.revision = store.savedRevision = 0;
    if (!store.subscribed) {
        Application::PauseChanged().Add(PauseHandler());
        Application::Quitting().Add(QuitHandler());
        store.subscribed = true;
    }
    std::string folder = Application::persistentDataPath();
    store.path = folder.empty() ? std::string() : folder + "/" + std::string(PlayerPrefs::FileName);
    // Without a folder the store still counts as loaded, so the folder is not asked for again
    // until a reload.
    if (store.path.empty()) return store;

    std::string text;
    std::string reason;
    FileRead result = ReadFile(store.path, text, reason);
    if (result == FileRead::Missing) return store;
    if (result == FileRead::Read) {
        try {
            store.values = Parse(text);
            return store;
        } catch (const System::Exception& e) {
            reason = e.Message();
        }
    }
    // Reached when either reading or parsing failed. Parse's result is assigned only if it
    // returns, so the values are still empty here.
    report = "PlayerPrefs, damaged preferences file:" + store.path + " (" + reason + "), starting empty";
    // Pending, so the next save replaces the damaged file with a good one.
    store.revision = 1;
    return store;
}

// The loaded store under the lock; logs what loading reported once unlocked.
class Access {
public:
    Access() : m_Lock(g_Lock), m_Store(Loaded(m_Report)) {}
    ~Access() {
        m_Lock.unlock();
        if (!m_Report.empty()) Debug::LogError(m_Report);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    Store* operator->() { return &m_Store; }
    Store& operator*() { return m_Store; }

private:
    // Members are initialised in this order, and Loaded needs it: the lock must be held and
    // m_Report constructed before the store reference is obtained.
    std::unique_lock<std::mutex> m_Lock;
    std::string m_Report;
    Store& m_Store;
};

// Raises the revision only for a real change. Setting the integer 1 twice counts once; setting the
// float 1 over it replaces the entry and counts again, since get_if finds no value of the new type
// to compare.
template <class T>
void Set(std::string_view key, T value) {
    Access access;
    Store& store = *access;
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), Value(std::move(value)));
    } else {
        const T* current = std::get_if<T>(&it->second);
        // Equal floats compare by bits, so NaN over NaN is "no change" too.
        bool same = false;
        if (current) {
            if constexpr (std::is_same_v<T, float>) {
                // By bits, 0.0 over -0.0 is a change, although == calls them equal.
                same = std::memcmp(current, &value, sizeof(float)) == 0;
            } else {
                same = *current == value;
            }
        }
        if (same) return;
        it->second = Value(std::move(value));
    }
    ++store.revision;
}

// Returns a copy made while the lock is still held. Types are not converted: an integer 3 read as
// a float gives the default. A missing key is not inserted.
template <class T>
T Get(std::string_view key, T defaultValue) {
    Access access;
    Store& store = *access;
    auto it = store.values.find(key);
    if (it == store.values.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return defaultValue;
}
} // namespace

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return Get<int32_t>(key, defaultValue); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    RequireUtf8(key, "SetString", "key");
    RequireUtf8(value, "SetString", "value");
    Set<std::string>(key, std::string(value));
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    RequireUtf8(key, "SetInt", "key");
    Set<int32_t>(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    RequireUtf8(key, "SetFloat", "key");
    Set<float>(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Access access;
    Store& store = *access;
    return store.values.find(key) != store.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Access access;
    Store& store = *access;
    auto it = store.values.find(key);
    // Deleting a missing key leaves the revision alone, so it causes no file write.
    if (it == store.values.end()) return;
    store.values.erase(it);
    ++store.revision;
}

void PlayerPrefs::DeleteAll() {
    Access access;
    Store& store = *access;
    if (store.values.empty()) return;
    store.values.clear();
    ++store.revision;
}

// Works in three steps: snapshot under g_Lock, write without it, then record the outcome under
// g_Lock again.
void PlayerPrefs::Save() {
    std::lock_guard<std::mutex> saveLock(g_SaveLock);
    std::string path;
    std::string text;
    uint64_t revision = 0;
    uint64_t generation = 0;
    bool warnNoFolder = false;
    {
        Access access;
        Store& store = *access;
        if (store.revision == store.savedRevision) return;
        if (store.path.empty()) {
            // The revision stays ahead of the saved one, so later saves come through here again,
            // but only the first one warns.
            warnNoFolder = !store.warnedNoFolder;
            store.warnedNoFolder = true;
        } else {
            path = store.path;
            revision = store.revision;
            generation = g_Generation;
            text = Serialize(store);
        }
    }
    if (path.empty()) {
        if (warnNoFolder) {
            Debug::LogWarning("PlayerPrefs.Save, no persistent data folder, keeping preferences in memory");
        }
        return;
    }
    // The file write runs outside the store lock: readers on other threads
    // don't wait for the disk.
    std::error_code ec;
    // The error code is not examined; the result of the write below decides whether the save
    // counts.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    FileAtomic::Result result = FileAtomic::WriteAllText(path, text);
    if (!result) {
        // Leaving savedRevision untouched keeps the changes pending.
        Debug::LogError("PlayerPrefs.Save, write failed:" + result.error);
        return;
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    // Records the snapshot's revision, not the current one. If the snapshot was 3 and another
    // thread moved the store to 4 during the write, 3 differs from 4 and the next save writes
    // again. After a reload the counters start over, so the old number must not be stored.
    if (generation == g_Generation) State().savedRevision = revision;
}

std::string PlayerPrefs::FilePath() {
    // Going through Access means that even asking for the path loads the store and subscribes to
    // the application events.
    Access access;
    return access->path;
}

// Takes the lock directly, since Access would load the store first. The new generation makes a
// save still writing the old store skip its bookkeeping.
void PlayerPrefs::ReloadForTests() {
    std::lock_guard<std::mutex> lock(g_Lock);
    Store& store = State();
    Unsubscribe(store);
    ++g_Generation;
    bool warned = store.warnedNoFolder;
    store = Store{};
    store.warnedNoFolder = warned;
}

void PlayerPrefs::ResetForTests() {
    std::lock_guard<std::mutex> lock(g_Lock);
    Store& store = State();
    Unsubscribe(store);
    ++g_Generation;
    store = Store{};
}

} // namespace KilnEngine
