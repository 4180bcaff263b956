/*
 * Keeps one settings object for the process, never null, so callers of Current need no check.
 */
#include "foundation/seams/ServerTimeSettings.h"

namespace Foundation::Seams {

namespace {

class DefaultServerTimeSettings final : public IServerTimeSettings {
public:
    std::vector<std::string> TimeServers() const override { return {}; }
    void SetUtcNow(int32_t unixSeconds) override { m_UtcNow = unixSeconds; }

private:
    int32_t m_UtcNow = 0;
};

std::shared_ptr<IServerTimeSettings>& Settings() {
    static std::shared_ptr<IServerTimeSettings> s_Settings = std::make_shared<DefaultServerTimeSettings>();
    return s_Settings;
}

} // namespace

// The reference does not keep the object alive: a later Set or Reset may destroy it, so fetch it
// anew rather than store it.
IServerTimeSettings& ServerTimeSettings::Current() {
    return *Settings();
}

void ServerTimeSettings::Set(std::shared_ptr<IServerTimeSettings> settings) {
    Settings() = settings ? std::move(settings) : std::make_shared<DefaultServerTimeSettings>();
}

void ServerTimeSettings::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
