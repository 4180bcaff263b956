/*
 * Hands out the one installed settings store, an in-memory one until another is set.
 */
#include "foundation/config/seams/SavedSettings.h"

namespace Foundation::Seams {

namespace {

std::shared_ptr<ISavedSettings>& Installed() {
    static std::shared_ptr<ISavedSettings> s_Settings = std::make_shared<InMemorySavedSettings>();
    return s_Settings;
}

} // namespace

// Don't keep the reference across Set or Reset: either can destroy the store behind it.
ISavedSettings& SavedSettings::Current() {
    return *Installed();
}

void SavedSettings::Set(std::shared_ptr<ISavedSettings> settings) {
    Installed() = settings ? std::move(settings) : std::make_shared<InMemorySavedSettings>();
}

void SavedSettings::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
