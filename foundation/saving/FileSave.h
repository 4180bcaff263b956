#pragma once
// The client's key/value save file, "game_save.bin" in the persistent data
// folder: one compact JSON object, loaded on first use and rewritten whole
// (through a temp file) when the store is dirty and Save runs: on every
// change in immediate mode, when the application pauses or exits, or when a
// caller asks. A failed write is silent and stays pending for the next save.
//
// Numbers keep their kind across a restart: an integral JSON number within
// 32 bits reads back as an int, any other number as a float, and floats are
// always written with a '.' or an exponent ("3.0", not "3"). A float that
// JSON cannot hold (NaN, infinities) is written as null.
//
// A file that is not a JSON object is reported once as a warning and read as
// an empty store; it is replaced at the first write. Without a persistent
// data folder the store lives in memory only.
//
// Main thread only. Every instance has its own table over the same file; the
// client uses the single instance (Singleton<FileSave>::Instance()).

#include "foundation/Singleton.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/saving/ISave.h"

#include "kiln/base/JsonConverter.h"
#include "kiln/engine/Ref.h"

#include <optional>
#include <string>

namespace Saving {

class FileSave : public Singleton<FileSave>, public ISave {
public:
    static constexpr const char* SAVE_FILE_NAME = "game_save.bin";
    static constexpr const char* LoadWarningFormat = "FileSave.SavedDic, Exception:{0}";

    // Subscribes to DelegateManager's pause and exit events (made on first use).
    FileSave();
    ~FileSave() override;
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    void DeleteAll() override;
    // A missing key changes nothing (and does not mark the store dirty).
    void DeleteKey(const std::string& key) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    float GetFloat(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    int GetInt(const std::string& key) override;
    std::optional<std::string> GetString(const std::string& key,
                                         const std::optional<std::string>& defaultValue) override;
    std::optional<std::string> GetString(const std::string& key) override;
    bool HasKey(const std::string& key) override;
    void Save() override;
    void SetFloat(const std::string& key, float value) override;
    void SetInt(const std::string& key, int value) override;
    // Keys and texts must be valid UTF-8 (System::ArgumentException
    // otherwise), or the file could never be written again.
    void SetString(const std::string& key, const std::optional<std::string>& value) override;

    // When true every change writes the file at once.
    bool ImmediatelySaveMode = false;

    // The file's full path; empty without a persistent data folder.
    const std::string& SavePath();

private:
    using Table = System::Json::ordered_json;

    Table& SavedDic();
    void Changed();
    void OnPauseChanged(bool paused);
    void OnExit();

    std::string m_SavePath;
    bool m_SavePathBuilt = false;
    Table m_SavedDic;
    bool m_Loaded = false;
    bool m_IsDirty = false;
    KilnEngine::Ref<DelegateManager> m_Events;
};

} // namespace Saving
