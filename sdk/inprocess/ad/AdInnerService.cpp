/*
 * Fills a group's pool of ready ads and lets one show run at a time. Load sets the wanted number
 * and starts load loops; a loop that succeeds puts its ad in the pool through AddRealAdRef, one
 * that fails pauses and tries the next placement. Show goes to DoShow, after a wait if the pool is
 * empty while a load is running; DoShow takes the showing count, and EndShow removes the ad, gives
 * the count back and preloads again. m_Lock guards the pool, the listener and both counters; it is
 * not recursive, so listeners are called only after it is released.
 */
#include "sdk/inprocess/ad/AdInnerService.h"

#include "kiln/engine/FrameTimers.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/errors/AdError.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/inprocess/ad/AdFailure.h"

#include <algorithm>
#include <utility>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

namespace {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Boxed::CrossVoid;
using KilnEngine::FrameTimeKind;
using KilnEngine::FrameTimers;
using Quillon::BrennSDK::Native::Server::Sverror::AdError;
using Quillon::BrennSDK::Services::AdLoadResult;
using Quillon::BrennSDK::Services::Types::ImplTypeName;
using Quillon::BrennSDK::Services::Types::ServiceType;
using Wendal::Cross::Impl::BrennLogger;

// An error that is not a std::exception has no text in MessageOf; the log line is then the prefix
// alone.
void LogCrash(const char* prefix, const std::exception_ptr& error) { BrennLogger::LogError(prefix + MessageOf(error)); }

} // namespace

// The showing count a DoShow took, given back when its awaitable goes away
// without ever being awaited.
class AdInnerService::ShowTicket {
public:
    // Held weakly, so an awaitable that somebody keeps does not keep the group alive.
    explicit ShowTicket(std::weak_ptr<AdInnerService> group) : m_Group(std::move(group)) {}
    ~ShowTicket() {
        // Once the show is taken, EndShow gives the count back; doing it here as well would
        // subtract it twice.
        if (m_Taken) return;
        if (auto group = m_Group.lock()) group->UpdateShowingCount(-1);
    }
    ShowTicket(const ShowTicket&) = delete;
    ShowTicket& operator=(const ShowTicket&) = delete;

    // True once: the first await owns the show.
    bool Take() { return !std::exchange(m_Taken, true); }

private:
    std::weak_ptr<AdInnerService> m_Group;
    bool m_Taken = false;
};

// Does nothing when no listener was set as the notice was built. A group without ready ads reports
// an empty map, not an absent one.
void AdInnerService::Notice::Send() const {
    if (listener) listener(AdCounts(counts));
}

// The constructor is private, hence the plain new. A shared_ptr must own the object before any
// loop starts, because the loops call weak_from_this. The order of `placements` is kept and later
// decides which ready ad is shown first.
std::shared_ptr<AdInnerService> AdInnerService::Create(std::string group, const std::vector<Placement>& placements) {
    std::shared_ptr<AdInnerService> service(new AdInnerService());
    service->m_Group = std::move(group);
    for (const Placement& placement : placements) {
        const auto impl = ImplTypeName::Parse(placement.Platform);
        AdManager manager;
        if (impl) {
            manager = Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<Quillon::BrennSDK::Services::IAdManagerService>(
                ServiceType::AdManagerService, *impl);
        }
        // Covers both a platform name that does not parse and a parsed one for which no manager
        // was found.
        if (!manager) {
            BrennLogger::LogWarning("AdInnerService no ad manager for platform " + placement.Platform + ", placement " +
                                    placement.PlacementId + " of group " + service->m_Group + " is skipped");
            continue;
        }
        service->m_ServiceDic[placement.Platform] = manager;
        // A placement is listed only once its manager is in m_ServiceDic; StartLoopLoadRealAd
        // relies on this and uses the manager without a null check.
        service->m_RealAdArray.push_back(placement);
    }
    service->m_IsInitialize = true;
    return service;
}

// Starts a new budget: the success and error counts go back to zero, while ads already in the pool
// and loads under way stay and are counted against the new request. `count` is stored uncapped, so
// later top-ups can use all of it.
void AdInnerService::Load(int32_t count, bool, bool) {
    if (!m_IsInitialize) return;
    m_PlaySuccessCount = 0;
    m_LoadErrorCount = 0;
    m_RestrictCount = count;
    InnerStartPreLoad(count);
}

// There is one listener slot, so a registration replaces the one before it. The id tells them
// apart: if A registers as 1 and B as 2, A's removal action finds 2 and leaves B in place. The
// first notice is built under the lock, so it matches the pool at the moment of registration.
System::Action<> AdInnerService::RegisterStatusListener(StatusListener listener) {
    uint64_t id = 0;
    Notice notice;
    {
        std::lock_guard lock(m_Lock);
        m_StatusListener = std::move(listener);
        id = ++m_ListenerId;
        notice = UpdateAdStatusLocked();
    }
    notice.Send();
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    return System::Action<>([weak, id] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->m_Lock);
        if (self->m_ListenerId == id) self->m_StatusListener = nullptr;
    });
}

// Starts only as many loops as are missing. With a count of 5, one ad ready and none loading, n is
// min(5, 2) - 1 - 0 = 1. A zero or negative count is raised to 0, so n is at most 0 and nothing
// starts.
void AdInnerService::InnerStartPreLoad(int count) {
    if (m_RealAdArray.empty()) return;
    const int n = std::max(0, std::min(count, MAXADCOUNT)) - static_cast<int>(ReadyCount()) - loadingRealAdCount();
    for (int i = 0; i < n; ++i) {
        // Counted before the call, because StartLoopLoadRealAd expects its caller to have done so
        // and takes the count back when the attempt ends. If it throws, the catch below does that
        // instead.
        UpdateLoadingRealAdCount(1);
        try {
            StartLoopLoadRealAd(i);
        } catch (...) {
            UpdateLoadingRealAdCount(-1);
            LogCrash("AdInnerService retry load crash: ", std::current_exception());
        }
    }
}

// Makes one load attempt; `times` is both the attempt number and the choice of placement. With two
// placements, 0, 1, 2, 3 pick the first, second, first, second, and 20 ends the loop.
void AdInnerService::StartLoopLoadRealAd(int times) {
    if (m_RealAdArray.empty()) {
        UpdateLoadingRealAdCount(-1);
        return;
    }
    const int placements = static_cast<int>(m_RealAdArray.size());
    if (times >= 10 * placements) {
        // This loop's own count must go first, or InnerStartPreLoad would still see it as loading
        // and might start no loop in its place.
        UpdateLoadingRealAdCount(-1);
        ++m_LoadErrorCount;
        InnerStartPreLoad(m_RestrictCount);
        return;
    }
    const Placement placement = m_RealAdArray[static_cast<size_t>(times % placements)];
    const AdManager manager = ManagerOf(placement.Platform);
    const Text reference = placement.Type ? manager->CreateWithType(placement.PlacementId, placement.Type) : manager->Create(placement.PlacementId);
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    manager->Load(reference, TIMEOUNT)
        ->Await(Awaiter::Create<std::optional<AdLoadResult>>(
            [weak, times, placement, reference](const std::optional<AdLoadResult>& result) {
                auto self = weak.lock();
                if (!self) return;
                // A load can fail without an error, as a result whose Flag is false; that and a
                // missing result are retried just like OnError.
                if (!result || !result->Flag) {
                    self->RetryStartLoopLoadRealAd(times + 1);
                    return;
                }
                // Lowered before the ad is added, so a listener told of the new ad no longer sees
                // this attempt among the loads.
                self->UpdateLoadingRealAdCount(-1);
                self->AddRealAdRef(RealAdRef{placement.PlacementId, reference.value_or(""), placement.Platform});
            },
            [weak, times](std::exception_ptr) {
                if (auto self = weak.lock()) self->RetryStartLoopLoadRealAd(times + 1);
            },
            Awaiter::AwaiterFlags::OneChance));
}

// Ends the failed attempt and schedules the next. During the pause the loop is not counted as
// loading, so a Show that finds the pool empty and no other load running fails at once and does
// not wait for it.
void AdInnerService::RetryStartLoopLoadRealAd(int nextTimes) {
    UpdateLoadingRealAdCount(-1);
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    try {
        FrameTimers::After(kRetryDelayMs / 1000.0, FrameTimeKind::Realtime, [weak, nextTimes] {
            auto self = weak.lock();
            if (!self) return;
            self->UpdateLoadingRealAdCount(1);
            try {
                self->StartLoopLoadRealAd(nextTimes);
            } catch (...) {
                self->UpdateLoadingRealAdCount(-1);
                LogCrash("AdInnerService retry load crash: ", std::current_exception());
            }
        });
    } catch (...) {
        LogCrash("AdInnerService retry delay crash: ", std::current_exception());
    }
}

void AdInnerService::AddRealAdRef(const RealAdRef& ad) {
    if (!m_CheckStarted) {
        // Set before the call, because CheckRealAdStatusLoop clears it again if the timer cannot
        // be set; in the other order that reset would be lost.
        m_CheckStarted = true;
        CheckRealAdStatusLoop();
    }
    Notice notice;
    {
        std::lock_guard lock(m_Lock);
        const bool known = std::any_of(m_LoadedRealAdRefs.begin(), m_LoadedRealAdRefs.end(),
                                       [&](const RealAdRef& ready) { return ready.refStr == ad.refStr; });
        // Two loops can end with the same reference, as DouyinAdImpl gives a placement's rewarded
        // loads one shared reference. The pool keeps a single entry for it and the listener is not
        // called again.
        if (known) return;
        m_LoadedRealAdRefs.push_back(ad);
        notice = UpdateAdStatusLocked();
    }
    // Outside the lock: a listener may call back into the group.
    notice.Send();
}

// A reference that is not in the pool removes nothing, but the listener is still told the current
// counts.
void AdInnerService::RemoveReadAdRef(const std::string& refStr) {
    Notice notice;
    {
        std::lock_guard lock(m_Lock);
        std::erase_if(m_LoadedRealAdRefs, [&](const RealAdRef& ready) { return ready.refStr == refStr; });
        notice = UpdateAdStatusLocked();
    }
    notice.Send();
}

// The caller must hold m_Lock and call Send after releasing it. The listener and the counts are
// copied together, so the notice stays valid if the pool or the listener changes in between. Two
// ready ads of one platform give that platform a count of 2.
AdInnerService::Notice AdInnerService::UpdateAdStatusLocked() {
    Notice notice;
    if (!m_StatusListener) return notice;
    notice.listener = m_StatusListener;
    for (const RealAdRef& ad : m_LoadedRealAdRefs) {
        if (!ad.platform.empty()) ++notice.counts[ad.platform];
    }
    return notice;
}

// Run by EndShow after a successful show, before it preloads, so the number of loads to start is
// worked out from the pool as reduced here. ManagerOf takes no lock and can be called while m_Lock
// is held.
void AdInnerService::CheckStatus() {
    std::lock_guard lock(m_Lock);
    std::vector<RealAdRef> kept;
    for (const RealAdRef& ad : m_LoadedRealAdRefs) {
        const AdManager manager = ManagerOf(ad.platform);
        if (manager && manager->GetStatus(ad.refStr)) kept.push_back(ad);
    }
    m_LoadedRealAdRefs = std::move(kept);
}

// Each run schedules the next one only after its tick has finished, so sweeps never overlap.
void AdInnerService::CheckRealAdStatusLoop() {
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    try {
        FrameTimers::After(CHECK_INTERVAL, FrameTimeKind::Realtime, [weak] {
            auto self = weak.lock();
            if (!self) return;
            try {
                self->CheckRealAdStatusTick();
                self->CheckRealAdStatusLoop();
            } catch (...) {
                // The loop has ended here. Clearing the flag lets the next AddRealAdRef start it
                // again.
                self->m_CheckStarted = false;
                LogCrash("AdInnerService check loop crash: ", std::current_exception());
            }
        });
    } catch (...) {
        m_CheckStarted = false;
        LogCrash("AdInnerService check loop crash: ", std::current_exception());
    }
}

// Stale ads are collected first and handled after the lock is released, since RemoveReadAdRef
// takes the same lock and changes the vector being read.
void AdInnerService::CheckRealAdStatusTick() {
    std::vector<RealAdRef> stale;
    {
        std::lock_guard lock(m_Lock);
        for (const RealAdRef& ad : m_LoadedRealAdRefs) {
            const AdManager manager = ManagerOf(ad.platform);
            if (manager && !manager->GetStatus(ad.refStr)) stale.push_back(ad);
        }
    }
    for (const RealAdRef& ad : stale) {
        RemoveReadAdRef(ad.refStr);
        // One new load per stale ad, starting at index 0, the first configured placement.
        UpdateLoadingRealAdCount(1);
        StartLoopLoadRealAd(0);
    }
}

void AdInnerService::UpdateLoadingRealAdCount(int value) {
    std::lock_guard lock(m_Lock);
    m_LoadingRealAdCount += value;
}

bool AdInnerService::IsShowing() {
    std::lock_guard lock(m_Lock);
    return m_ShowingCount > 0;
}

void AdInnerService::UpdateShowingCount(int value) {
    std::lock_guard lock(m_Lock);
    m_ShowingCount += value;
}

// Refuses while another show holds the showing count. Waiting makes sense only with an empty pool
// and a load under way; otherwise DoShow can decide at once, with an ad or with the no-cache
// error.
AwaitablePtr<Text> AdInnerService::Show() {
    if (IsShowing()) return Failed<Text>(AdError::NoAdCacheError());
    if (ReadyCount() > 0 || loadingRealAdCount() <= 0) return DoShow();
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    return Awaitable::Create<Text>(
        [weak](AwaiterPtr<Text> awaiter) {
            auto self = weak.lock();
            if (!self) {
                awaiter->OnError(std::make_exception_ptr(AdError::NoAdCacheError()));
                return;
            }
            self->WaitCacheThenShow(awaiter, 0);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// Checks every 200 ms until an ad is ready, no load is left, or `waited` reaches 10000, which is
// 50 steps. DoShow then either shows or reports that there is no ad, so the awaiter is answered in
// each case.
void AdInnerService::WaitCacheThenShow(const AwaiterPtr<Text>& awaiter, int waited) {
    try {
        if (waited < SHOW_WAIT && ReadyCount() == 0 && loadingRealAdCount() >= 1) {
            std::weak_ptr<AdInnerService> weak = weak_from_this();
            // Dividing by 1000.0 matters: in integers 200 / 1000 would be 0 and the wait would
            // have no delay.
            FrameTimers::After(kShowWaitStepMs / 1000.0, FrameTimeKind::Realtime, [weak, awaiter, waited] {
                auto self = weak.lock();
                if (!self) {
                    awaiter->OnError(std::make_exception_ptr(AdError::NoAdCacheError()));
                    return;
                }
                self->WaitCacheThenShow(awaiter, waited + kShowWaitStepMs);
            });
            return;
        }
        DoShow()->Await(awaiter);
    } catch (...) {
        LogCrash("AdInnerService wait cache crash: ", std::current_exception());
        awaiter->OnError(std::make_exception_ptr(AdError::NoAdCacheError()));
    }
}

// Checks the pool and the showing count again, because a waiting Show arrives here later and
// another show may have begun meanwhile.
AwaitablePtr<Text> AdInnerService::DoShow() {
    if (ReadyCount() == 0 || IsShowing()) return Failed<Text>(AdError::NoAdCacheError());
    const std::optional<RealAdRef> chosen = GetFirstRealAd();
    if (!chosen) return Failed<Text>(AdError::NoAdCacheError());
    const RealAdRef ad = *chosen;
    const AdManager manager = ManagerOf(ad.platform);
    // Taken when the awaitable is made, not when it is awaited, so a second Show in between is
    // refused and cannot choose the same ad.
    UpdateShowingCount(1);
    std::weak_ptr<AdInnerService> weak = weak_from_this();
    auto ticket = std::make_shared<ShowTicket>(weak);
    return Awaitable::Create<Text>(
        [weak, ad, manager, ticket](AwaiterPtr<Text> awaiter) {
            // The count belongs to one show; a second await of the same awaitable finds no ad.
            if (!ticket->Take()) {
                awaiter->OnError(std::make_exception_ptr(AdError::NoAdCacheError()));
                return;
            }
            // Shared by an exception thrown while starting the show and an error reported later;
            // both must pass through EndShow or the showing count would stay up and block later
            // shows.
            auto fail = [weak, ad, awaiter](std::exception_ptr error) {
                if (auto self = weak.lock()) self->EndShow(ad, false);
                awaiter->OnError(error);
            };
            AwaitablePtr<CrossVoid> show;
            try {
                // Turned into an exception so that a missing manager takes the same failure path
                // as a manager that throws.
                if (!manager) throw System::InvalidOperationException("no ad manager for platform " + ad.platform);
                show = manager->Show(ad.refStr);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            show->Await(Awaiter::Create<CrossVoid>(
                [weak, ad, awaiter](const CrossVoid&) {
                    if (auto self = weak.lock()) self->EndShow(ad, true);
                    awaiter->OnSuccess(ad.platform);
                },
                fail, Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// Only a completed show uses up the budget. After Load(3), the first success asks for 3 - 1 = 2
// ads and the third for 0, which starts nothing; a failed show leaves the budget as it was.
void AdInnerService::EndShow(const RealAdRef& ad, bool success) {
    if (success) ++m_PlaySuccessCount;
    // The ad leaves the pool before the showing count drops, so no new show can pick the ad that
    // was just spent.
    RemoveReadAdRef(ad.refStr);
    UpdateShowingCount(-1);
    if (success) CheckStatus();
    InnerStartPreLoad(m_RestrictCount - m_PlaySuccessCount);
}

// Ranks ready ads by the position of their placement in the configuration. With placements A, B
// and a pool of B, A, the ranks are 1 and 0 and A is chosen. Equal ranks keep the order of
// loading, and a placement that is not configured ranks last.
std::optional<RealAdRef> AdInnerService::GetFirstRealAd() {
    std::lock_guard lock(m_Lock);
    if (m_LoadedRealAdRefs.empty()) return std::nullopt;
    if (m_RealAdArray.empty()) return m_LoadedRealAdRefs.front();
    auto rank = [&](const RealAdRef& ad) {
        for (size_t i = 0; i < m_RealAdArray.size(); ++i) {
            if (m_RealAdArray[i].PlacementId == ad.placement) return i;
        }
        return m_RealAdArray.size();
    };
    const auto best = std::min_element(m_LoadedRealAdRefs.begin(), m_LoadedRealAdRefs.end(),
                                       [&](const RealAdRef& a, const RealAdRef& b) { return rank(a) < rank(b); });
    return *best;
}

// Returns a copy, so the caller can go through it without the lock while the pool changes.
std::vector<RealAdRef> AdInnerService::loadedRealAdRefs() {
    std::lock_guard lock(m_Lock);
    return m_LoadedRealAdRefs;
}

int AdInnerService::loadingRealAdCount() {
    std::lock_guard lock(m_Lock);
    return m_LoadingRealAdCount;
}

int AdInnerService::showingCount() {
    std::lock_guard lock(m_Lock);
    return m_ShowingCount;
}

size_t AdInnerService::ReadyCount() {
    std::lock_guard lock(m_Lock);
    return m_LoadedRealAdRefs.size();
}

// Needs no lock: m_ServiceDic is filled in Create and only read afterwards. Null for an unknown
// platform.
AdManager AdInnerService::ManagerOf(const std::string& platform) const {
    const auto found = m_ServiceDic.find(platform);
    return found == m_ServiceDic.end() ? nullptr : found->second;
}

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
