/*
 * Gives access to what the client keeps between runs: small values go through a key-value saver,
 * larger records into files in the configuration folder. Getters load on first use and then answer
 * from member fields, while setters update both the field and the stored copy. The hot-info text
 * is the one value guarded by a lock, since a worker thread reads it too. Where no configuration
 * folder is available, its path is empty and reads treat that as a missing file.
 */
#include "foundation/manager/SaveManager.h"

#include "foundation/helper/Util.h"
#include "foundation/saving/FileSave.h"
#include "foundation/config/AppConst.h"
#include "foundation/zipping/GZip.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Guid.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Manager {

namespace fs = std::filesystem;
using KilnEngine::SystemLanguage;
using System::Json::ordered_json;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Invalid UTF-8 reads as U+FFFD, as a UTF-8 decoder of the platform does.
std::string DecodeUtf8(std::string bytes) {
    if (System::Text::IsValidUtf8(bytes)) return bytes;
    std::string text;
    text.reserve(bytes.size());
    System::Text::ForEachCodePoint(bytes, [&text](char32_t cp) { System::Text::AppendUtf8(text, cp); });
    return text;
}

// An empty path or a failed query counts as no file, so callers can pass the result of ConfPath
// unchecked.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

} // namespace

SaveManager::~SaveManager() = default;

Saving::ISave& SaveManager::Saver() {
    // The saver is picked on first use, and one that is already set is kept.
    if (m_Saver == nullptr) m_Saver = Singleton<Saving::FileSave>::Instance();
    return *m_Saver;
}

const std::map<SystemLanguage, std::string>& SaveManager::SystemLangToCode() {
    // Filled on the first call only. Languages without an entry are left to the callers, which get
    // no code for them.
    if (m_SystemLangToCode.empty()) {
        m_SystemLangToCode = {
            {SystemLanguage::Afrikaans, "af"},   {SystemLanguage::Arabic, "ar"},
            {SystemLanguage::Basque, "eu"},      {SystemLanguage::Belarusian, "be"},
            {SystemLanguage::Bulgarian, "bg"},   {SystemLanguage::Catalan, "ca"},
            {SystemLanguage::Chinese, "zh"},     {SystemLanguage::Czech, "cs"},
            {SystemLanguage::Danish, "da"},      {SystemLanguage::Dutch, "nl"},
            {SystemLanguage::English, "en"},     {SystemLanguage::Estonian, "et"},
            {SystemLanguage::Faroese, "fo"},     {SystemLanguage::Finnish, "fi"},
            {SystemLanguage::French, "fr"},      {SystemLanguage::German, "de"},
            {SystemLanguage::Greek, "el"},       {SystemLanguage::Hebrew, "he"},
            {SystemLanguage::Hungarian, "hu"},   {SystemLanguage::Icelandic, "is"},
            {SystemLanguage::Indonesian, "id"},  {SystemLanguage::Italian, "it"},
            {SystemLanguage::Japanese, "ja"},    {SystemLanguage::Korean, "ko"},
            {SystemLanguage::Latvian, "lv"},     {SystemLanguage::Lithuanian, "lt"},
            {SystemLanguage::Norwegian, "no"},   {SystemLanguage::Polish, "pl"},
            {SystemLanguage::Portuguese, "pt"},  {SystemLanguage::Romanian, "ro"},
            {SystemLanguage::Russian, "ru"},     {SystemLanguage::SerboCroatian, "sh"},
            {SystemLanguage::Slovak, "sk"},      {SystemLanguage::Slovenian, "sl"},
            {SystemLanguage::Spanish, "es"},     {SystemLanguage::Swedish, "sv"},
            {SystemLanguage::Thai, "th"},        {SystemLanguage::Turkish, "tr"},
            {SystemLanguage::Ukrainian, "uk"},   {SystemLanguage::Vietnamese, "vi"},
            {SystemLanguage::ChineseSimplified, "zh-cn"}, {SystemLanguage::ChineseTraditional, "zh-tw"},
        };
    }
    return m_SystemLangToCode;
}

// ---- Build timestamp and device number ----

const std::optional<std::string>& SaveManager::BuildTimestamp() {
    // An empty value counts as not loaded, so the saver is asked again on each call until it
    // yields text.
    if ((!m_BuildTimestamp || m_BuildTimestamp->empty()) && Saver().HasKey(BUILD_TIMESTAMP_KEY))
        m_BuildTimestamp = Saver().GetString(BUILD_TIMESTAMP_KEY);
    return m_BuildTimestamp;
}

void SaveManager::set_BuildTimestamp(const std::optional<std::string>& value) {
    m_BuildTimestamp = value;
    // Null and empty both delete the key, so an empty timestamp is never written.
    if (!value || value->empty()) Saver().DeleteKey(BUILD_TIMESTAMP_KEY);
    else Saver().SetString(BUILD_TIMESTAMP_KEY, value);
}

const std::string& SaveManager::DeviceNoSaved() {
    if (!m_DeviceNoSaved.empty()) return m_DeviceNoSaved;
    if (Saver().HasKey(DEVICE_NO_KEY)) m_DeviceNoSaved = Saver().GetString(DEVICE_NO_KEY).value_or("");
    // A key without text would otherwise give every caller an empty number.
    if (m_DeviceNoSaved.empty()) {
        // Written back at once, so later runs find the same number instead of making another.
        m_DeviceNoSaved = System::Guid::NewGuid().ToString("N");
        Saver().SetString(DEVICE_NO_KEY, m_DeviceNoSaved);
    }
    return m_DeviceNoSaved;
}

bool SaveManager::HasSave(const std::string& key) {
    return Saver().HasKey(key);
}

// ---- Configuration folder files ----

std::string SaveManager::ConfPath(const char* file) {
    try {
        return AppConst::GetBaseConfPath(file);
    } catch (const std::exception& error) {
        // No folder (none configured, or it can't be made): nothing is found there.
        KilnEngine::Debug::LogWarning(std::string("SaveManager.ConfPath, file:") + file + ", " + error.what());
        return {};
    }
}

std::string SaveManager::GetHotInfoSavePath() {
    return ConfPath(HOT_INFO_SAVE_KEY);
}

bool SaveManager::IsHotInfoFileExists() {
    return IsRegularFile(GetHotInfoSavePath());
}

std::string SaveManager::GetPrimaryConfigsSavePath() {
    return ConfPath(PRIMARY_CONFIGS_SAVE_KEY);
}

std::string SaveManager::GetVersionSavePath() {
    return ConfPath(VERSION_SAVE_KEY);
}

std::string SaveManager::ReadHotInfoFile(const std::string& path, bool& readOk) {
    // Reports only whether the bytes could be read. Content that doesn't decompress still counts
    // as read and goes through the plain-text fallback.
    readOk = false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    readOk = true;
    try {
        // Works on a copy, which leaves the original bytes intact for the fallback when Decompress
        // throws.
        const std::vector<uint8_t> packed(bytes.begin(), bytes.end());
        const std::vector<uint8_t> text = Singleton<Zipping::GZip>::Instance()->Decompress(packed);
        return DecodeUtf8(std::string(text.begin(), text.end()));
    } catch (...) {
        // Lists written before they were compressed are plain text; read as
        // a text file, a leading byte-order mark is no part of it.
        if (std::string_view(bytes).substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.erase(0, kUtf8Bom.size());
        return DecodeUtf8(std::move(bytes));
    }
}

std::string SaveManager::HotInfoSaved() {
    // The missing-file check reads this on a pool worker: first reads are
    // serialised so the path lookup and the cache fill happen once.
    std::lock_guard<std::mutex> guard(m_HotInfoLock);
    // Returned by value, so the caller's text stays valid after the lock is released and another
    // thread sets a new one.
    if (m_HotInfoSaved) return *m_HotInfoSaved;
    const std::string path = GetHotInfoSavePath();
    std::string text;
    if (IsRegularFile(path)) {
        bool readOk = false;
        text = ReadHotInfoFile(path, readOk);
        if (!readOk) {
            // Not cached: the next read tries the file again.
            KilnEngine::Debug::LogWarning("SaveManager.HotInfoSaved, cannot read:" + path);
            return text;
        }
    }
    // A missing file is cached as empty text, so later calls don't look at the disk again until a
    // new value is set.
    m_HotInfoSaved = std::move(text);
    return *m_HotInfoSaved;
}

void SaveManager::set_HotInfoSaved(const std::string& value) {
    {
        std::lock_guard<std::mutex> guard(m_HotInfoLock);
        // The cache takes the value before any disk work, so it already holds the new text if one
        // of the throws below is reached.
        m_HotInfoSaved = value;
    }
    const std::string path = GetHotInfoSavePath();
    // Empty text means no file at all. This branch returns before the path check, so clearing
    // works without a configuration folder, whereas storing text there throws.
    if (value.empty()) {
        std::error_code ec;
        if (IsRegularFile(path)) fs::remove(path, ec);
        return;
    }
    if (path.empty()) throw System::IOException("SaveManager.HotInfoSaved, no configuration folder to write to");
    const std::vector<uint8_t> raw(value.begin(), value.end());
    const std::vector<uint8_t> packed = Singleton<Zipping::GZip>::Instance()->Compress(raw);
    const KilnEngine::FileAtomic::Result written = KilnEngine::FileAtomic::WriteAllBytes(path, packed);
    if (!written) throw System::IOException("SaveManager.HotInfoSaved, " + written.error);
}

// ---- Language ----

std::optional<std::string> SaveManager::GetLanguageCode(SystemLanguage systemLanguage) {
    // Builds not meant for abroad get the home language whatever the system reports; the table
    // serves only the others.
    if (!AppConst::IsBuildForAbroad()) return std::string(HomeLanguageCode);
    const auto& table = SystemLangToCode();
    const auto found = table.find(systemLanguage);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> SaveManager::StoredLanguageCode() {
    // Expects a JSON object with a string member for the language. Missing text, broken JSON,
    // another JSON type or a member that isn't a string all come back as nullopt, which
    // LangCodeSaved answers with the default language.
    const std::optional<std::string> text = Saver().GetString(LANGUAGE_SAVE_KEY);
    if (!text) return std::nullopt;
    const std::optional<ordered_json> record = System::Json::TryParseValue(*text);
    if (!record || !record->is_object()) return std::nullopt;
    const auto id = record->find(LanguageIdMember);
    if (id == record->end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

void SaveManager::StoreLanguageCode(const std::string& code) {
    // Writes the same one-member object that StoredLanguageCode reads, so the two must change
    // together.
    ordered_json record = ordered_json::object();
    record[LanguageIdMember] = code;
    SetSave(LANGUAGE_SAVE_KEY, record);
}

const std::string& SaveManager::LangCodeSaved() {
    if (!m_LangCodeSaved.empty()) return m_LangCodeSaved;
    // The system language is consulted only when no key exists. A key that is present but
    // unreadable leads straight to the configured default, as does a system language missing from
    // the table.
    std::optional<std::string> code = Saver().HasKey(LANGUAGE_SAVE_KEY)
                                          ? StoredLanguageCode()
                                          : GetLanguageCode(KilnEngine::Application::systemLanguage());
    if (!code || code->empty()) code = AppConst::GetDefaultLanguageCode();
    m_LangCodeSaved = *code;
    // Stored again on every first read, which also repairs a damaged key.
    StoreLanguageCode(m_LangCodeSaved);
    return m_LangCodeSaved;
}

void SaveManager::set_LangCodeSaved(const std::optional<std::string>& value) {
    m_LangCodeSaved = value.value_or("");
    // Null or empty forgets the choice: the key goes too, so the next read picks a language from
    // the system again.
    if (m_LangCodeSaved.empty()) Saver().DeleteKey(LANGUAGE_SAVE_KEY);
    else StoreLanguageCode(m_LangCodeSaved);
}

void SaveManager::clearLanguageCode() {
    // Drops only the value in memory. The saved key stays, so the next read loads the code from it
    // again.
    m_LangCodeSaved.clear();
}

// ---- Saved records ----

const std::optional<RemoteConfigList>& SaveManager::PrimaryConfigsSaved() {
    // Once a holder exists it answers directly, without another path lookup.
    if (m_PrimaryConfigsSaved) return m_PrimaryConfigsSaved->MappingObj();
    return LoadedHolder(m_PrimaryConfigsSaved, GetPrimaryConfigsSavePath()).MappingObj();
}

void SaveManager::set_PrimaryConfigsSaved(std::optional<RemoteConfigList> value) {
    SaveHeld(m_PrimaryConfigsSaved, GetPrimaryConfigsSavePath(), std::move(value));
}

std::shared_ptr<RemoteVersion> SaveManager::VersionSaved() {
    const auto& held = m_VersionSaved ? m_VersionSaved->MappingObj()
                                      : LoadedHolder(m_VersionSaved, GetVersionSavePath()).MappingObj();
    // Having no record and holding an empty pointer look the same to the caller: both give null.
    return held.value_or(nullptr);
}

void SaveManager::set_VersionSaved(std::shared_ptr<RemoteVersion> value) {
    // An empty pointer is no record: the file goes instead of holding "null".
    std::optional<std::shared_ptr<RemoteVersion>> held;
    if (value) held = std::move(value);
    SaveHeld(m_VersionSaved, GetVersionSavePath(), std::move(held));
}

const std::optional<::RegionSaved>& SaveManager::RegionSaved() {
    if (!m_RegionSaved && Saver().HasKey(REGION_SAVE_KEY)) {
        const std::optional<std::string> text = Saver().GetString(REGION_SAVE_KEY);
        // Parsed into a local first, so text that fails to parse leaves the field unset and the
        // next call tries again.
        std::optional<::RegionSaved> parsed;
        if (text && Helper::Util::TryFromJson<::RegionSaved>(*text, parsed)) m_RegionSaved = std::move(parsed);
    }
    return m_RegionSaved;
}

void SaveManager::set_RegionSaved(const std::optional<::RegionSaved>& value) {
    m_RegionSaved = value;
    // Without a value the key is deleted rather than stored as null, so HasKey stays false for the
    // getter.
    if (value) SetSave(REGION_SAVE_KEY, *value);
    else Saver().DeleteKey(REGION_SAVE_KEY);
}

// ---- Clearing ----

void SaveManager::Clear() {
    // These files lie outside the saver, so they are removed one by one. An empty path is skipped,
    // and the error code keeps a failed removal from throwing, so DeleteAll below is still
    // reached.
    for (const char* file : {VERSION_SAVE_KEY, PRIMARY_CONFIGS_SAVE_KEY, HOT_INFO_SAVE_KEY}) {
        const std::string path = ConfPath(file);
        std::error_code ec;
        if (IsRegularFile(path)) fs::remove(path, ec);
    }
    Saver().DeleteAll();
}

} // namespace Manager
