#pragma once
// The client settings that must survive a restart, each read once per run
// and then cached: four keys of the key/value save file ("game_save.bin",
// through Saving::FileSave) and three files of the configuration folder.
//
//   key "build_timestamp_save"   the build stamp of the last run (text)
//   key "device_no_save"         32 lowercase hex digits, made on first read
//   key "language_save"          {"id":"<code>"}, derived from the system
//                                language on first start
//   key "region_save"            the region record as compact JSON
//   file "hot_info_save"         the hot-update file list, gzip of its UTF-8
//                                text (plain text is read too)
//   file "primary_confings_save" the saved primary configurations (JSON array)
//   file "version_save"          the saved version record (JSON)
//
// Save-file keys hold texts only; the save file itself is written at the
// next save of FileSave (pause, exit, immediate mode). Every whole-file
// rewrite goes through a temp file renamed into place. The configuration
// folder is AppConst::GetBaseConfPath's; without a persistent data folder
// nothing is found there and writing the hot-update list fails.
//
// Main thread only, except HotInfoSaved, which the missing-file check also
// reads on a pool worker (its cache is locked).

#include "foundation/Singleton.h"
#include "foundation/config/RegionSaved.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/saving/ISave.h"
#include "foundation/saving/JsonSave.h"

#include "kiln/base/Json.h"
#include "kiln/engine/SystemLanguage.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Manager {

class SaveManager : public Singleton<SaveManager> {
public:
    static constexpr const char* BUILD_TIMESTAMP_KEY = "build_timestamp_save";
    static constexpr const char* DEVICE_NO_KEY = "device_no_save";
    static constexpr const char* HOT_INFO_SAVE_KEY = "hot_info_save";
    static constexpr const char* LANGUAGE_SAVE_KEY = "language_save";
    static constexpr const char* PRIMARY_CONFIGS_SAVE_KEY = "primary_confings_save";
    static constexpr const char* REGION_SAVE_KEY = "region_save";
    static constexpr const char* VERSION_SAVE_KEY = "version_save";
    // Member of the language record.
    static constexpr const char* LanguageIdMember = "id";
    static constexpr const char* HomeLanguageCode = "zh-cn";

    SaveManager() = default;
    ~SaveManager() override;
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // The single FileSave, taken on first use.
    Saving::ISave& Saver();
    // System language to language code, for the 42 languages the engine lists first.
    const std::map<KilnEngine::SystemLanguage, std::string>& SystemLangToCode();

    // Null when never stored. Setting null or "" deletes the key.
    const std::optional<std::string>& BuildTimestamp();
    void set_BuildTimestamp(const std::optional<std::string>& value);

    // Made (a new random GUID, 32 lowercase hex digits) and stored when the
    // key is missing or holds no text.
    const std::string& DeviceNoSaved();

    bool HasSave(const std::string& key);
    // The value as compact JSON text under the key; failures are swallowed.
    template <System::Json::Convertible T>
    void SetSave(const std::string& key, const T& value) {
        try {
            Saver().SetString(key, System::Json::Serialize(value));
        } catch (...) {
            // Saved settings are best effort; the caller has nothing to do about it.
        }
    }

    std::string GetHotInfoSavePath();
    bool IsHotInfoFileExists();
    // "" when there is no list. Any thread may read.
    std::string HotInfoSaved();
    // A non-empty list is written gzip'd over the file; "" deletes the file.
    // A failed write throws System::IOException (the value stays cached).
    void set_HotInfoSaved(const std::string& value);

    // The saved language code; on the first read of a run it falls back to
    // the system language's code, then to the default code, and is stored
    // again (so a damaged key is repaired).
    const std::string& LangCodeSaved();
    // Null or "" deletes the key.
    void set_LangCodeSaved(const std::optional<std::string>& value);
    // "zh-cn" in a build for the home market; abroad the table's code, or
    // null when the language has none.
    std::optional<std::string> GetLanguageCode(KilnEngine::SystemLanguage systemLanguage);
    // Forgets the cached code only; the next read takes the key again.
    void clearLanguageCode();

    std::string GetPrimaryConfigsSavePath();
    std::string GetVersionSavePath();

    // The saved files are read on the first read of a run (null when
    // missing, empty or not valid JSON of the record) and held from then on:
    // later reads return the held records without reading the file again.
    // Setting writes the whole file as compact JSON; null deletes it.
    const std::optional<RemoteConfigList>& PrimaryConfigsSaved();
    void set_PrimaryConfigsSaved(std::optional<RemoteConfigList> value);
    std::shared_ptr<RemoteVersion> VersionSaved();
    void set_VersionSaved(std::shared_ptr<RemoteVersion> value);

    // The record under "region_save"; null while the key is missing or not
    // a valid record (tried again at the next read). Null deletes the key.
    const std::optional<::RegionSaved>& RegionSaved();
    void set_RegionSaved(const std::optional<::RegionSaved>& value);

    // Deletes the three files and every key of the save file (the Lua
    // game's too). Values read before stay cached for the rest of the run.
    void Clear();

private:
    std::string ConfPath(const char* file);
    void StoreLanguageCode(const std::string& code);
    std::optional<std::string> StoredLanguageCode();
    static std::string ReadHotInfoFile(const std::string& path, bool& readOk);

    // The holder of a saved file: made and loaded on the first read, or made
    // bound to the path (without reading) on the first write.
    template <class T>
    JsonSave<T>& LoadedHolder(std::unique_ptr<JsonSave<T>>& holder, const std::string& path) {
        if (!holder) {
            holder = std::make_unique<JsonSave<T>>();
            holder->RemoveWhenNullObj = true;
            holder->Load(path);
        }
        return *holder;
    }
    template <class T>
    void SaveHeld(std::unique_ptr<JsonSave<T>>& holder, const std::string& path, std::optional<T> value) {
        if (!holder) {
            holder = std::make_unique<JsonSave<T>>();
            holder->RemoveWhenNullObj = true;
            holder->BindFilePath(path);
        }
        holder->set_MappingObj(std::move(value));
        holder->Save();
    }

    Saving::ISave* m_Saver = nullptr;
    std::map<KilnEngine::SystemLanguage, std::string> m_SystemLangToCode;
    std::optional<std::string> m_BuildTimestamp;
    std::string m_DeviceNoSaved;
    std::optional<std::string> m_HotInfoSaved;
    std::mutex m_HotInfoLock;
    std::string m_LangCodeSaved;
    std::unique_ptr<JsonSave<RemoteConfigList>> m_PrimaryConfigsSaved;
    std::optional<::RegionSaved> m_RegionSaved;
    std::unique_ptr<JsonSave<std::shared_ptr<RemoteVersion>>> m_VersionSaved;
};

} // namespace Manager
