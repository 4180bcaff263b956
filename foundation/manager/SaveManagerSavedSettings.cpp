/*
 * Forwards each call to the one SaveManager and keeps no state here, so caching and fallbacks are
 * decided there.
 */
#include "foundation/manager/SaveManagerSavedSettings.h"

#include "foundation/manager/SaveManager.h"

namespace Manager {

std::optional<RegionSaved> SaveManagerSavedSettings::GetRegionSaved() {
    return Singleton<SaveManager>::Instance()->RegionSaved();
}

void SaveManagerSavedSettings::SetRegionSaved(const std::optional<RegionSaved>& value) {
    Singleton<SaveManager>::Instance()->set_RegionSaved(value);
}

std::shared_ptr<RemoteVersion> SaveManagerSavedSettings::GetVersionSaved() {
    return Singleton<SaveManager>::Instance()->VersionSaved();
}

std::optional<std::string> SaveManagerSavedSettings::GetLangCodeSaved() {
    // The result is never nullopt: LangCodeSaved returns a plain string, so even an empty code
    // arrives as a set value.
    return Singleton<SaveManager>::Instance()->LangCodeSaved();
}

} // namespace Manager
