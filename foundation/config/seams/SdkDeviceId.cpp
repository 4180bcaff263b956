#include "foundation/config/seams/SdkDeviceId.h"

#include "kiln/engine/Debug.h"

#include <exception>

namespace Foundation::Seams {

namespace {

class NoSdk final : public ISdkDeviceId {
public:
    std::optional<std::string> GetDeviceId() override { return std::nullopt; }
};

std::shared_ptr<ISdkDeviceId>& Installed() {
    static std::shared_ptr<ISdkDeviceId> s_Source = std::make_shared<NoSdk>();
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
    Installed() = source ? std::move(source) : std::make_shared<NoSdk>();
}

void SdkDeviceId::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
