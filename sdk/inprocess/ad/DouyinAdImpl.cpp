/*
 * Loads and shows Douyin mini-game ads that callers know only by a text reference. CreateWithType
 * makes the reference, whose text carries the ad kind, and AdOf turns it into the host's ad object
 * when a load or show first needs one. Loads of one reference share a host request and a list of
 * waiters, while a single waiter slot allows one show at a time. Timers answer when the host does
 * not; a generation number per reference, and the identity of the show waiter, keep late host
 * answers from reaching a newer request.
 */
#include "sdk/inprocess/ad/DouyinAdImpl.h"

#include "kiln/base/StringUtil.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameTimers.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/errors/AdError.h"
#include "sdk/inprocess/ad/AdFailure.h"

#include <utility>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

namespace {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Boxed::CrossVoid;
using KilnEngine::FrameTimeKind;
using KilnEngine::FrameTimers;
using KilnEngine::MiniGame::AdHost;
using KilnEngine::MiniGame::AdKind;
using KilnEngine::MiniGame::AdLoadAnswer;
using KilnEngine::MiniGame::AdShowAnswer;
using KilnEngine::MiniGame::MiniGameAds;
using Quillon::BrennSDK::Native::Server::Sverror::AdError;
using Wendal::Cross::Impl::BrennLogger;

constexpr const char* kReward = "REWARD";
constexpr const char* kInterstitial = "INTERSTITIAL";

// Ignores case because references are lower-cased while the constant is not. Whatever is not an
// interstitial counts as rewarded.
AdKind KindOf(const std::string& reference) {
    return System::StringUtil::EqualsIgnoreCase(DouyinAdImpl::GetTypeByRef(reference), kInterstitial) ? AdKind::Interstitial
                                                                                                      : AdKind::Rewarded;
}

} // namespace

DouyinAdImpl::Text DouyinAdImpl::Create(const Text& placementId) { return CreateWithType(placementId, std::string()); }

// An absent or empty type means rewarded. Unit "U1" gives "u1_reward" each time, so its loads
// share one ad; as an interstitial, with refSeed at 4, it gives "u1_interstitial_5", a new
// reference per call.
DouyinAdImpl::Text DouyinAdImpl::CreateWithType(const Text& placementId, const Text& type) {
    const std::string kind = type && !type->empty() ? *type : std::string(kReward);
    const std::string id = placementId.value_or("");
    std::string reference = id + "_" + kind;
    if (System::StringUtil::EqualsIgnoreCase(kind, kInterstitial)) reference += "_" + std::to_string(++refSeed);
    reference = LowerText(reference);
    // Lower-casing loses the unit id's original spelling, so it is kept here for AdOf to pass to
    // the host.
    mUnitOf[reference] = id;
    return reference;
}

// Takes the text between the first and second underscore. In "u1_interstitial_5" these are at 2
// and 15, so 12 characters from index 3 give "interstitial". Without an underscore, or with
// nothing after it, the kind is rewarded.
std::string DouyinAdImpl::GetTypeByRef(const std::string& refStr) {
    const size_t first = refStr.find('_');
    if (first == std::string::npos) return kReward;
    const size_t second = refStr.find('_', first + 1);
    std::string part = refStr.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    return part.empty() ? std::string(kReward) : part;
}

std::shared_ptr<Brenn::Base::Api::IAwaitable<DouyinAdImpl::LoadResult>> DouyinAdImpl::Load(const Text& reference, int32_t timeout) {
    if (!reference || reference->empty()) return Failed<LoadResult>(AdError::ParamError());
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    const std::string ref = *reference;
    return Awaitable::Create<LoadResult>(
        [weak, ref, timeout](LoadWaiter awaiter) {
            auto self = weak.lock();
            if (!self) throw System::ObjectDisposedException("DouyinAdImpl");
            self->StartLoad(ref, timeout, awaiter);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// Load failures reach the awaiter through OnSuccess with a false flag, not through OnError, so
// callers have to check the flag.
void DouyinAdImpl::StartLoad(const std::string& reference, int32_t timeout, const LoadWaiter& awaiter) {
    const auto ad = AdOf(reference);
    if (!ad) {
        awaiter->OnSuccess(BuildLoadResult(false, -1, kHostMissing));
        return;
    }
    // A rewarded reference is shared: a load of one already loaded is ready at once.
    if (ad->Kind() == AdKind::Rewarded && GetStatus(reference)) {
        awaiter->OnSuccess(BuildLoadResult(true, 0, ""));
        return;
    }
    auto& waiters = mRewardLoadWaiters[reference];
    waiters.push_back(awaiter);
    if (waiters.size() > 1) return; // the host's answer serves every waiter
    // Numbers this host request. The timer and the host's answer both carry the number and do
    // nothing once it is out of date.
    const uint64_t generation = ++mLoadGeneration[reference];
    WatchLoadTimeout(reference, timeout, generation);
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    ad->Load([weak, reference, generation](const AdLoadAnswer& answer) {
        auto self = weak.lock();
        // An entry that was erased reads as 0 here, which matches no request because numbering
        // starts at 1.
        if (!self || self->mLoadGeneration[reference] != generation) return;
        // Stored before the waiters are answered, so one that asks GetStatus from its callback
        // already sees the new state.
        self->mRewardReady[reference] = answer.Ready;
        self->ResolveRewardLoad(reference, answer.Ready, answer.Code, answer.Message);
        // Each interstitial attempt has its own reference: a failed one is dropped.
        if (!answer.Ready && KindOf(reference) == AdKind::Interstitial) self->DropInterstitial(reference);
    });
}

// The list is taken out of the map before any waiter is called: a waiter may load the same
// reference again, and that load must open a new list and make its own host request. With no list
// left the call does nothing, so a second answer is harmless.
void DouyinAdImpl::ResolveRewardLoad(const std::string& reference, bool flag, int32_t code, const std::string& msg) {
    const auto found = mRewardLoadWaiters.find(reference);
    if (found == mRewardLoadWaiters.end()) return;
    const std::vector<LoadWaiter> waiters = std::move(found->second);
    mRewardLoadWaiters.erase(found);
    const LoadResult result = BuildLoadResult(flag, code, msg);
    for (const LoadWaiter& waiter : waiters) {
        if (waiter) waiter->OnSuccess(result);
    }
}

// `timeout` is in seconds. The timer is not cancelled when the host answers; it finds no waiters
// or another generation and returns. If request 1 times out, the generation becomes 2, the host's
// late answer for 1 is ignored, and the next load is number 3.
void DouyinAdImpl::WatchLoadTimeout(const std::string& reference, int32_t timeout, uint64_t generation) {
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    try {
        FrameTimers::After(timeout, FrameTimeKind::Realtime, [weak, reference, timeout, generation] {
            auto self = weak.lock();
            if (!self) return;
            try {
                if (self->mLoadGeneration[reference] != generation || self->LoadWaiterCount(reference) == 0) return;
                BrennLogger::LogWarning("TTRewardedVideoAd load timeout ref=" + reference + " after " + std::to_string(timeout) + "s");
                self->mRewardReady[reference] = false;
                // A late answer of the host is not taken for a later load.
                ++self->mLoadGeneration[reference];
                self->ResolveRewardLoad(reference, false, -1, "load timeout");
            } catch (...) {
                BrennLogger::LogError("WatchLoadTimeout crash: " + MessageOf(std::current_exception()));
            }
        });
    } catch (...) {
        // If the timer cannot be set, the load still goes ahead, only without a time limit.
        BrennLogger::LogError("WatchLoadTimeout crash: " + MessageOf(std::current_exception()));
    }
}

std::shared_ptr<Brenn::Base::Api::IAwaitable<CrossVoid>> DouyinAdImpl::Show(const Text& reference) {
    if (!reference || reference->empty()) return Failed<CrossVoid>(AdError::ParamError());
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    const std::string ref = *reference;
    return Awaitable::Create<CrossVoid>(
        [weak, ref](ShowWaiter awaiter) {
            auto self = weak.lock();
            if (!self) throw System::ObjectDisposedException("DouyinAdImpl");
            self->StartShow(ref, awaiter);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// The one waiter slot covers all references and both kinds, so a second show is refused even for a
// different ad.
void DouyinAdImpl::StartShow(const std::string& reference, const ShowWaiter& awaiter) {
    const auto ad = AdOf(reference);
    if (!ad) {
        awaiter->OnError(BuildPlayError(-1, kHostMissing));
        return;
    }
    if (mRewardShowWaiter) {
        awaiter->OnError(BuildPlayError(-1, "show in progress"));
        return;
    }
    // Set before the host is called, so an answer that arrives during ad->Show already finds its
    // waiter.
    mRewardShowWaiter = awaiter;
    mRewardReady[reference] = false; // spent by this show, whatever its outcome
    WatchShowTimeout(reference, awaiter);
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    const AdKind kind = ad->Kind();
    ad->Show([weak, awaiter, kind](const AdShowAnswer& answer) {
        auto self = weak.lock();
        if (self) {
            // Answered already by the watchdog or a destroy.
            if (self->mRewardShowWaiter != awaiter) return;
            // Freed before the awaiter is answered, so its callback can start the next show.
            self->mRewardShowWaiter.reset();
        }
        // Also reached when this object is gone: the awaiter was captured itself, so the caller
        // still gets the outcome.
        if (const auto failure = ShowFailureOf(answer, kind)) {
            awaiter->OnError(failure);
        } else {
            awaiter->OnSuccess(CrossVoid{});
        }
    });
}

// Holds the awaiter weakly, so the timer does not keep a finished show's awaiter alive. Comparing
// it with the slot shows whether this same show is still open, as a later show has another waiter.
void DouyinAdImpl::WatchShowTimeout(const std::string& reference, const ShowWaiter& awaiter) {
    std::weak_ptr<DouyinAdImpl> weak = weak_from_this();
    std::weak_ptr<Brenn::Base::Api::IAwaiter<CrossVoid>> watched = awaiter;
    try {
        FrameTimers::After(SHOW_WATCHDOG / 1000.0, FrameTimeKind::Realtime, [weak, watched, reference] {
            auto self = weak.lock();
            auto waiter = watched.lock();
            if (!self || !waiter) return;
            try {
                if (self->mRewardShowWaiter != waiter) return;
                BrennLogger::LogWarning("TTRewardedVideoAd show timeout ref=" + reference);
                // Clearing the slot first also makes a late host answer fail its comparison in
                // StartShow, so the awaiter is not answered twice.
                self->mRewardShowWaiter.reset();
                self->mRewardReady[reference] = false;
                waiter->OnError(BuildPlayError(-1, "show timeout"));
            } catch (...) {
                BrennLogger::LogError("WatchShowTimeout crash: " + MessageOf(std::current_exception()));
            }
        });
    } catch (...) {
        BrennLogger::LogError("WatchShowTimeout crash: " + MessageOf(std::current_exception()));
    }
}

// Needs both a host ad object and a true ready flag. Lookups use find, so asking about an unknown
// reference adds no entry, and a std::exception is logged and read as not ready.
bool DouyinAdImpl::GetStatus(const Text& reference) {
    try {
        if (!reference) return false;
        if (KindOf(*reference) == AdKind::Interstitial) return false;
        const auto ready = mRewardReady.find(*reference);
        return mAdMap.count(*reference) > 0 && ready != mRewardReady.end() && ready->second;
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogException(e);
        return false;
    }
}

// The generation is raised before the load waiters are answered, so a host answer still on its way
// is ignored.
void DouyinAdImpl::Destroy(const Text& reference) {
    try {
        if (!reference) return;
        const std::string ref = *reference;
        mRewardReady.erase(ref);
        // Pending awaiters are answered rather than dropped, so no caller waits for ever.
        ++mLoadGeneration[ref];
        ResolveRewardLoad(ref, false, -1, "ad destroyed");
        if (auto waiter = std::exchange(mRewardShowWaiter, nullptr)) waiter->OnError(BuildPlayError(-1, "ad destroyed"));
        for (auto* objects : {&mAdMap, &mInterstitialAdMap}) {
            const auto found = objects->find(ref);
            if (found == objects->end()) continue;
            found->second->Destroy();
            objects->erase(found);
        }
        // The ad object is already gone, so this clears the remaining entries. A rewarded
        // reference keeps its unit id and generation and can be loaded again, with a new host
        // object.
        if (KindOf(ref) == AdKind::Interstitial) DropInterstitial(ref);
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogException(e);
    }
}

// Forgets the whole reference. Interstitial references are new for each attempt, so entries left
// behind would pile up in the maps.
void DouyinAdImpl::DropInterstitial(const std::string& reference) {
    const auto found = mInterstitialAdMap.find(reference);
    if (found != mInterstitialAdMap.end()) {
        found->second->Destroy();
        mInterstitialAdMap.erase(found);
    }
    mRewardReady.erase(reference);
    mUnitOf.erase(reference);
    mLoadGeneration.erase(reference);
}

// Zero means that no load of the reference is waiting, which tells the load timer there is nothing
// left to answer.
size_t DouyinAdImpl::LoadWaiterCount(const std::string& reference) const {
    const auto found = mRewardLoadWaiters.find(reference);
    return found == mRewardLoadWaiters.end() ? 0 : found->second.size();
}

// Finds or creates the host object in the map for its kind. Null means no Douyin host or no ad
// from it; that result is not stored, so the next call tries again.
std::shared_ptr<KilnEngine::MiniGame::IMiniGameAd> DouyinAdImpl::AdOf(const std::string& reference) {
    const AdKind kind = KindOf(reference);
    auto& objects = kind == AdKind::Interstitial ? mInterstitialAdMap : mAdMap;
    const auto found = objects.find(reference);
    if (found != objects.end()) return found->second;
    const auto host = MiniGameAds::Of(AdHost::Douyin);
    if (!host) return nullptr;
    const auto unit = mUnitOf.find(reference);
    // A reference with no recorded unit is passed to the host as the unit id itself.
    auto ad = host->CreateAd(kind, unit == mUnitOf.end() ? reference : unit->second);
    if (ad) objects[reference] = ad;
    return ad;
}

Quillon::BrennSDK::Services::AdLoadResult DouyinAdImpl::BuildLoadResult(bool flag, int32_t code, const std::string& msg) {
    return LoadResultOf(flag, code, msg);
}

std::exception_ptr DouyinAdImpl::BuildPlayError(int32_t code, const std::string& msg) { return PlayErrorOf(code, msg); }

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
