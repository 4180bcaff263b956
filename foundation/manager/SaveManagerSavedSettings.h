#pragma once
// The configuration's view of the saved settings (Foundation::Seams::
// ISavedSettings) over the real SaveManager. Installed at start-up with
// Foundation::Seams::SavedSettings::Set(std::make_shared<SaveManagerSavedSettings>()).
// Main thread only, like SaveManager.

#include "foundation/config/seams/SavedSettings.h"

namespace Manager {

class SaveManagerSavedSettings final : public Foundation::Seams::ISavedSettings {
public:
    std::optional<RegionSaved> GetRegionSaved() override;
    void SetRegionSaved(const std::optional<RegionSaved>& value) override;
    std::shared_ptr<RemoteVersion> GetVersionSaved() override;
    std::optional<std::string> GetLangCodeSaved() override;
};

} // namespace Manager
