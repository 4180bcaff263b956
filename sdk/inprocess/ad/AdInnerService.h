#pragma once
// One ad group: a small pool of ready ads kept filled across the group's
// placements, shown best-placement-first.
//
// Preload requests start up to MAXADCOUNT load loops; each loop cycles
// through the placements from its own index, 20 s of real time apart after a
// failure, and after ten passes hands over to a fresh preload. A show takes
// the chosen ad out of the pool when it ends and tops the pool up again. The
// stale sweep (every CHECK_INTERVAL s, started by the first ready ad)
// replaces ads their manager no longer reports ready.
//
// Main thread; waits are real-time frame delays. Every continuation holds the
// group weakly and only its own call's state, so a group nobody holds any more
// ends its loops at their next step.

#include "kiln/base/Delegate.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/core/services/IAdManagerService.h"
#include "sdk/inprocess/ad/Placement.h"
#include "sdk/inprocess/ad/RealAdRef.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

using Text = std::optional<std::string>;
using AdCounts = std::optional<std::map<std::string, int32_t>>;
using StatusListener = System::Action<AdCounts>;
template <class T>
using AwaitablePtr = std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>;
template <class T>
using AwaiterPtr = std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>;
using AdManager = std::shared_ptr<Quillon::BrennSDK::Services::IAdManagerService>;

class AdInnerService : public std::enable_shared_from_this<AdInnerService> {
public:
    static constexpr int MAXADCOUNT = 2;
    static constexpr int TIMEOUNT = 30;
    static constexpr int CHECK_INTERVAL = 900;
    static constexpr int SHOW_WAIT = 10000;
    static constexpr int kRetryDelayMs = 20000;
    static constexpr int kShowWaitStepMs = 200;

    // Placements whose platform has no ad manager are left out, one warning each.
    static std::shared_ptr<AdInnerService> Create(std::string group, const std::vector<Placement>& placements);

    void Load(int32_t count, bool isAdult, bool isPersonalized);
    // Calls the listener at once. The returned action removes this listener
    // only (a later registration stays).
    System::Action<> RegisterStatusListener(StatusListener listener);
    AwaitablePtr<Text> Show();
    std::optional<RealAdRef> GetFirstRealAd();

    const std::string& group() const noexcept { return m_Group; }
    const std::vector<Placement>& realAdArray() const noexcept { return m_RealAdArray; }
    std::vector<RealAdRef> loadedRealAdRefs();
    int loadingRealAdCount();
    int showingCount();
    int loadErrorCount() const noexcept { return m_LoadErrorCount.load(); }
    int playSuccessCount() const noexcept { return m_PlaySuccessCount; }
    bool checkStarted() const noexcept { return m_CheckStarted; }

private:
    class ShowTicket;
    struct Notice {
        StatusListener listener;
        std::map<std::string, int32_t> counts;
        void Send() const;
    };

    AdInnerService() = default;

    void InnerStartPreLoad(int count);
    void StartLoopLoadRealAd(int times);
    void RetryStartLoopLoadRealAd(int nextTimes);
    void AddRealAdRef(const RealAdRef& ad);
    void RemoveReadAdRef(const std::string& refStr);
    Notice UpdateAdStatusLocked();
    void CheckStatus();
    void CheckRealAdStatusLoop();
    void CheckRealAdStatusTick();
    void UpdateLoadingRealAdCount(int value);
    bool IsShowing();
    void UpdateShowingCount(int value);
    void WaitCacheThenShow(const AwaiterPtr<Text>& awaiter, int waited);
    AwaitablePtr<Text> DoShow();
    void EndShow(const RealAdRef& ad, bool success);
    size_t ReadyCount();
    AdManager ManagerOf(const std::string& platform) const;

    std::mutex m_Lock;
    StatusListener m_StatusListener;
    uint64_t m_ListenerId = 0;
    std::map<std::string, AdManager> m_ServiceDic;
    std::vector<RealAdRef> m_LoadedRealAdRefs;
    std::vector<Placement> m_RealAdArray;
    bool m_CheckStarted = false;
    bool m_IsInitialize = false;
    std::string m_Group;
    int m_PlaySuccessCount = 0;
    int m_RestrictCount = 0;
    std::atomic<int> m_LoadErrorCount{0};
    int m_LoadingRealAdCount = 0;
    int m_ShowingCount = 0;
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
