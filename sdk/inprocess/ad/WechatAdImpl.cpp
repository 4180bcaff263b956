/*
 * Carries each WeChat ad through one life under a text reference. CreateWithType records the unit
 * id and kind, Load makes the host object and parks it in mBusy, a ready answer moves it to
 * adContainer, and Show moves it back to mBusy until the host answers. A failed load, an answered
 * show or Destroy drops the reference's records. The host callbacks hold the manager only weakly,
 * so they can outlive it and still settle their awaiter.
 */
#include "sdk/inprocess/ad/WechatAdImpl.h"

#include "kiln/base/StringUtil.h"
#include "sdk/core/Awaitable.h"
#include "sdk/inprocess/ad/AdFailure.h"

#include <utility>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

namespace {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossVoid;
using KilnEngine::MiniGame::AdHost;
using KilnEngine::MiniGame::AdKind;
using KilnEngine::MiniGame::AdLoadAnswer;
using KilnEngine::MiniGame::AdShowAnswer;
using KilnEngine::MiniGame::MiniGameAds;

} // namespace

WechatAdImpl::Text WechatAdImpl::Create(const Text& placementId) { return CreateWithType(placementId, std::string("reward")); }

// The growing refSeed keeps references apart even for the same unit and type: id "a1" with type
// "reward" gives "a1_reward_1" first and "a1_reward_2" next. mUnitOf keeps the id as given,
// because the reference has passed through LowerText. A type other than "interstitial", null
// included, counts as rewarded.
WechatAdImpl::Text WechatAdImpl::CreateWithType(const Text& placementId, const Text& type) {
    const std::string id = placementId.value_or("");
    const std::string kind = type.value_or("");
    const std::string reference = LowerText(id + "_" + kind + "_" + std::to_string(++refSeed));
    mUnitOf[reference] = id;
    mKindOf[reference] = System::StringUtil::EqualsIgnoreCase(kind, "interstitial") ? AdKind::Interstitial : AdKind::Rewarded;
    return reference;
}

std::shared_ptr<Brenn::Base::Api::IAwaitable<WechatAdImpl::LoadResult>> WechatAdImpl::Load(const Text& reference, int32_t) {
    std::weak_ptr<WechatAdImpl> weak = weak_from_this();
    const std::string ref = reference.value_or("");
    return Awaitable::Create<LoadResult>(
        [weak, ref](std::shared_ptr<IAwaiter<LoadResult>> awaiter) {
            auto self = weak.lock();
            if (!self) throw System::ObjectDisposedException("WechatAdImpl");
            const auto host = MiniGameAds::Of(AdHost::WeChat);
            // A missing host completes the await through OnSuccess with a failed result, not
            // through OnError, so callers must look at the result.
            if (!host) {
                awaiter->OnSuccess(LoadResultOf(false, -1, kHostMissing));
                return;
            }
            // A reference without records is itself taken as the unit id of a rewarded ad.
            const auto unit = self->mUnitOf.find(ref);
            const auto kind = self->mKindOf.find(ref);
            HostAd ad = host->CreateAd(kind == self->mKindOf.end() ? AdKind::Rewarded : kind->second,
                                       unit == self->mUnitOf.end() ? ref : unit->second);
            if (!ad) {
                awaiter->OnSuccess(LoadResultOf(false, -1, kHostMissing));
                return;
            }
            // Stored before the call, so that an answer given inside Load already finds its entry;
            // the entry also keeps the ad alive, since the callback captures only the reference.
            self->mBusy[ref] = ad;
            ad->Load([weak, ref, awaiter](const AdLoadAnswer& answer) {
                if (auto owner = weak.lock()) {
                    auto busy = owner->mBusy.extract(ref);
                    if (answer.Ready && !busy.empty()) {
                        owner->adContainer[ref] = std::move(busy.mapped());
                    } else {
                        owner->Forget(ref); // every attempt makes a reference: keep only live ones
                    }
                }
                awaiter->OnSuccess(LoadResultOf(answer.Ready, answer.Code, answer.Message));
            });
        },
        Awaitable::AwaitableFlags::TryCaught);
}

std::shared_ptr<Brenn::Base::Api::IAwaitable<CrossVoid>> WechatAdImpl::Show(const Text& reference) {
    std::weak_ptr<WechatAdImpl> weak = weak_from_this();
    const std::string ref = reference.value_or("");
    return Awaitable::Create<CrossVoid>(
        [weak, ref](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) {
            auto self = weak.lock();
            if (!self) throw System::ObjectDisposedException("WechatAdImpl");
            // Checked before the ad is taken out, so a missing host leaves it loaded for a later
            // Show.
            if (!MiniGameAds::Of(AdHost::WeChat)) {
                awaiter->OnError(PlayErrorOf(-1, kHostMissing));
                return;
            }
            // A loaded ad is good for one show: extract removes it, so GetStatus turns false and a
            // second Show fails with "ad not loaded".
            auto loaded = self->adContainer.extract(ref);
            if (loaded.empty()) {
                awaiter->OnError(PlayErrorOf(-1, "ad not loaded"));
                return;
            }
            HostAd ad = std::move(loaded.mapped());
            // Read now because the callback captures the kind and not the ad, which avoids an
            // ownership cycle between the ad and its callback.
            const AdKind kind = ad->Kind();
            self->mBusy[ref] = ad;
            ad->Show([weak, ref, awaiter, kind](const AdShowAnswer& answer) {
                if (auto owner = weak.lock()) {
                    owner->mBusy.erase(ref);
                    owner->Forget(ref);
                }
                if (const auto failure = ShowFailureOf(answer, kind)) {
                    awaiter->OnError(failure);
                } else {
                    awaiter->OnSuccess(CrossVoid{});
                }
            });
        },
        Awaitable::AwaitableFlags::TryCaught);
}

bool WechatAdImpl::GetStatus(const Text& reference) { return reference && adContainer.count(*reference) > 0; }

void WechatAdImpl::Destroy(const Text& reference) {
    if (!reference) return;
    // Taking the ad out first means a repeated Destroy finds nothing and does not reach the host
    // object twice.
    auto loaded = adContainer.extract(*reference);
    if (!loaded.empty()) loaded.mapped()->Destroy();
    Forget(*reference);
}

void WechatAdImpl::Forget(const std::string& reference) {
    mUnitOf.erase(reference);
    mKindOf.erase(reference);
}

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
