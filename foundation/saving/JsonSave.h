#pragma once
// Keeps one record in a JSON file of its own. Load reads it (a missing,
// empty or unreadable file gives no object, without a log); Save writes it
// compact through a temp file renamed into place, or, when there is no
// object and RemoveWhenNullObj is set, deletes the file. A failed write is
// reported to the telemetry's caught-error entry and leaves the old file.
// Main thread only.

#include "foundation/seams/CatchLog.h"

#include "kiln/base/Json.h"
#include "kiln/engine/FileAtomic.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

template <System::Json::Convertible T>
class JsonSave {
public:
    static constexpr const char* SaveErrorText = "JsonSave.Save> save json error";

    void Load(const std::string& filePath) {
        m_FilePath = filePath;
        m_MappingObj = ReadObject(filePath);
    }

    void BindFilePath(const std::string& filePath) { m_FilePath = filePath; }

    void Save() {
        if (m_FilePath.empty()) return;
        if (m_MappingObj) {
            if (!TrySaveJsonToFile(m_FilePath, *m_MappingObj)) Foundation::Seams::CatchLog::DoCatchLog(SaveErrorText);
            return;
        }
        std::error_code ec;
        if (RemoveWhenNullObj && std::filesystem::exists(m_FilePath, ec)) std::filesystem::remove(m_FilePath, ec);
    }

    const std::optional<T>& MappingObj() const { return m_MappingObj; }
    // Does not write.
    void set_MappingObj(std::optional<T> value) { m_MappingObj = std::move(value); }

    // When set, saving without an object deletes the file.
    bool RemoveWhenNullObj = true;

    const std::string& FilePath() const { return m_FilePath; }

private:
    static std::optional<T> ReadObject(const std::string& filePath) {
        try {
            std::ifstream in(filePath, std::ios::binary);
            if (!in.is_open()) return std::nullopt;
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string_view body = text;
            constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
            if (body.substr(0, kUtf8Bom.size()) == kUtf8Bom) body.remove_prefix(kUtf8Bom.size());
            if (body.empty()) return std::nullopt;
            const System::Json::ordered_json json = System::Json::ParseValue(body);
            if (json.is_null()) return std::nullopt;
            return System::Json::FromJson<T>(json);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    static bool TrySaveJsonToFile(const std::string& filePath, const T& value) {
        try {
            return static_cast<bool>(KilnEngine::FileAtomic::WriteAllText(filePath, System::Json::Serialize(value)));
        } catch (const std::exception&) {
            return false;
        }
    }

    std::optional<T> m_MappingObj;
    std::string m_FilePath;
};
