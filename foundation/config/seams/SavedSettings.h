#pragma once
// What the configuration and the launcher texts need of the saved client
// settings (Manager.SaveManager): the region record, the saved version
// record and the saved language code. The default keeps them in memory for
// the run, so the configuration works before the saved settings are wired;
// the real adapter forwards to SaveManager's properties of the same names.

#include "foundation/config/RegionSaved.h"
#include "foundation/config/RemoteVersion.h"

#include <memory>
#include <optional>
#include <string>

namespace Foundation::Seams {

class ISavedSettings {
public:
    virtual ~ISavedSettings() = default;
    // Null when nothing (or nothing readable) is saved.
    virtual std::optional<RegionSaved> GetRegionSaved() = 0;
    // Stores the record (null deletes it).
    virtual void SetRegionSaved(const std::optional<RegionSaved>& value) = 0;
    virtual std::shared_ptr<RemoteVersion> GetVersionSaved() = 0;
    virtual std::optional<std::string> GetLangCodeSaved() = 0;
};

// Run-time memory only; what the tests start from.
class InMemorySavedSettings : public ISavedSettings {
public:
    std::optional<RegionSaved> GetRegionSaved() override { return m_Region; }
    void SetRegionSaved(const std::optional<RegionSaved>& value) override { m_Region = value; }
    std::shared_ptr<RemoteVersion> GetVersionSaved() override { return m_Version; }
    std::optional<std::string> GetLangCodeSaved() override { return m_LangCode; }

    void SetVersionSaved(std::shared_ptr<RemoteVersion> value) { m_Version = std::move(value); }
    void SetLangCodeSaved(std::optional<std::string> value) { m_LangCode = std::move(value); }

private:
    std::optional<RegionSaved> m_Region;
    std::shared_ptr<RemoteVersion> m_Version;
    std::optional<std::string> m_LangCode;
};

class SavedSettings {
public:
    static ISavedSettings& Current();
    // Null goes back to a fresh in-memory store.
    static void Set(std::shared_ptr<ISavedSettings> settings);
    static void Reset();
};

} // namespace Foundation::Seams
