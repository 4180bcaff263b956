#pragma once
// The engine's key/value preference store (small settings: volume, last
// server, tutorial flags). Keys and string values are UTF-8 text.
//
// Storage: one file, <persistentDataPath>/playerprefs.json, a JSON object
// mapping each key to {"t": type, "v": value} with type "s" (string), "i"
// (32-bit integer) or "f" (float; NaN and infinities are written as the
// strings "NaN", "Infinity", "-Infinity"). The file is read on first use and
// replaced atomically (FileAtomic) on Save(), on Application pause (true)
// and on quitting, only when something changed. A damaged or unreadable
// file is reported once and the store starts empty; the next save replaces
// it. Without a persistent data folder the values stay in memory.
//
// The engine uses it from the main thread; SDK code may read from pool
// threads, so every call is guarded by a lock. The first use should be on the
// main thread, because that is when the store subscribes to the (main-thread)
// application events. (Application::ResetForTests drops that subscription;
// PlayerPrefs::ResetForTests/ReloadForTests make the next use subscribe again.)

#include <string>
#include <string_view>

namespace KilnEngine {

class PlayerPrefs {
public:
    static constexpr std::string_view FileName = "playerprefs.json";

    // A Get of a missing key, or of a key stored with another type, returns the default.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);

    // A key or value that is not valid UTF-8 is refused with
    // System::ArgumentException (it could not be saved). Setting a key
    // replaces it whatever type it had.
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the file if anything changed since the last write. Failures are
    // logged and the changes stay pending for the next save.
    static void Save();

    // The file the store reads and writes; empty without a persistent data folder.
    static std::string FilePath();

    // Forgets everything in memory (unsaved changes too) and reads the file
    // again on next use, as a restart would.
    static void ReloadForTests();
    // As ReloadForTests; also forgets which warnings were already given.
    static void ResetForTests();
};

} // namespace KilnEngine
