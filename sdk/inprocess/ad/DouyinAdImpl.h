#pragma once
// The Douyin host's ad manager. Rewarded ads of one placement share one
// reference; each interstitial gets its own. Loads of one reference wait
// together for the host's answer (ResolveRewardLoad), bounded by the load
// watchdog; one show at a time, bounded by the show watchdog. The host's ad
// objects are made on the first load of a reference.

#include "platform/minigame/MiniGameAds.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/core/services/IAdManagerService.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

class DouyinAdImpl : public Quillon::BrennSDK::Services::IAdManagerService, public std::enable_shared_from_this<DouyinAdImpl> {
public:
    using Text = std::optional<std::string>;
    using LoadResult = std::optional<Quillon::BrennSDK::Services::AdLoadResult>;
    using LoadWaiter = std::shared_ptr<Brenn::Base::Api::IAwaiter<LoadResult>>;
    using ShowWaiter = std::shared_ptr<Brenn::Base::Api::IAwaiter<Brenn::Base::Boxed::CrossVoid>>;

    static constexpr const char* ClassName = "DouyinAdImpl";
    static constexpr int SHOW_WATCHDOG = 300000;
    static constexpr const char* kHostMissing = "douyin sdk is null";

    void SetRegulationsStatus(bool, bool, bool) override {}
    Text Create(const Text& placementId) override;
    Text CreateWithType(const Text& placementId, const Text& type) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<LoadResult>> Load(const Text& reference, int32_t timeout) override;
    void Destroy(const Text& reference) override;
    bool GetStatus(const Text& reference) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Show(const Text& reference) override;
    void SetEvent(const Text&, const std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>&) override {}

    static std::string GetTypeByRef(const std::string& refStr);
    void ResolveRewardLoad(const std::string& reference, bool flag, int32_t code, const std::string& msg);
    static Quillon::BrennSDK::Services::AdLoadResult BuildLoadResult(bool flag, int32_t code, const std::string& msg);
    static std::exception_ptr BuildPlayError(int32_t code, const std::string& msg);

    static void ResetForTests() { refSeed = 0; }
    bool HasShowWaiter() const noexcept { return mRewardShowWaiter != nullptr; }
    size_t LoadWaiterCount(const std::string& reference) const;

private:
    void StartLoad(const std::string& reference, int32_t timeout, const LoadWaiter& awaiter);
    void StartShow(const std::string& reference, const ShowWaiter& awaiter);
    void WatchLoadTimeout(const std::string& reference, int32_t timeout, uint64_t generation);
    void WatchShowTimeout(const std::string& reference, const ShowWaiter& awaiter);
    std::shared_ptr<KilnEngine::MiniGame::IMiniGameAd> AdOf(const std::string& reference);
    // Forgets an interstitial reference and destroys its host object.
    void DropInterstitial(const std::string& reference);

    std::map<std::string, std::shared_ptr<KilnEngine::MiniGame::IMiniGameAd>> mAdMap;
    std::map<std::string, std::shared_ptr<KilnEngine::MiniGame::IMiniGameAd>> mInterstitialAdMap;
    static inline std::atomic<int> refSeed{0};
    std::map<std::string, bool> mRewardReady;
    std::map<std::string, std::vector<LoadWaiter>> mRewardLoadWaiters;
    ShowWaiter mRewardShowWaiter;
    // The host's unit id of each reference (references are lower case).
    std::map<std::string, std::string> mUnitOf;
    // Tells a watchdog of an earlier load of the same reference from the current one.
    std::map<std::string, uint64_t> mLoadGeneration;
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
