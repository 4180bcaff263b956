#pragma once
// The WeChat host's ad manager: every ad gets its own reference; a loaded ad
// waits in adContainer until it is shown or destroyed.

#include "platform/minigame/MiniGameAds.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/services/IAdManagerService.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

class WechatAdImpl : public Quillon::BrennSDK::Services::IAdManagerService, public std::enable_shared_from_this<WechatAdImpl> {
public:
    using Text = std::optional<std::string>;
    using LoadResult = std::optional<Quillon::BrennSDK::Services::AdLoadResult>;

    static constexpr const char* ClassName = "WechatAdImpl";
    static constexpr const char* kHostMissing = "wechat sdk is null";

    void SetRegulationsStatus(bool, bool, bool) override {}
    Text Create(const Text& placementId) override;
    Text CreateWithType(const Text& placementId, const Text& type) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<LoadResult>> Load(const Text& reference, int32_t timeout) override;
    void Destroy(const Text& reference) override;
    bool GetStatus(const Text& reference) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Show(const Text& reference) override;
    void SetEvent(const Text&, const std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>&) override {}

    static void ResetForTests() { refSeed = 0; }

private:
    void Forget(const std::string& reference);

    using HostAd = std::shared_ptr<KilnEngine::MiniGame::IMiniGameAd>;

    // Loaded ads, until shown or destroyed.
    std::map<std::string, HostAd> adContainer;
    static inline std::atomic<int> refSeed{0};
    std::map<std::string, std::string> mUnitOf;
    std::map<std::string, KilnEngine::MiniGame::AdKind> mKindOf;
    // Host objects with a load or show under way (their answers hold only the reference).
    std::map<std::string, HostAd> mBusy;
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
