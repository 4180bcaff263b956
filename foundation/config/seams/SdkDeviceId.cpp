#include "foundation/config/seams/SdkDeviceId.h"

#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/engine/Debug.h"

#include <exception>

namespace Foundation::Seams {

namespace {

// The default asks the device facade, so installing the real facades is enough
// to switch the whitelist test to SDK mode.
class FromFacades final : public ISdkDeviceId {
public:
    std::optional<std::string> GetDeviceId() override { return SdkFacades::Current()->GetDeviceId(); }
};

std::shared_ptr<ISdkDeviceId>& Installed() {
    static std::shared_ptr<ISdkDeviceId> s_Source = std::make_shared<FromFacades>();
    return s_Source;
}

} // namespace

std::optional<std::string> SdkDeviceId::GetDeviceId() {
    std::shared_ptr<ISdkDeviceId> source = Installed();
    // The facades promise null on failure; hold a source that breaks that to it.
    try {
        return source->GetDeviceId();
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
        return std::nullopt;
    }
}

void SdkDeviceId::Set(std::shared_ptr<ISdkDeviceId> source) {
    Installed() = source ? std::move(source) : std::make_shared<FromFacades>();
}

void SdkDeviceId::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
