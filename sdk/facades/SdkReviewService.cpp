/*
 * Runs the platform's review flow and reduces its outcome to one bool for the callback, by handing
 * AsyncCall the conversion, the neutral answer and the call to make.
 */
#include "sdk/facades/SdkReviewService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossBool.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Brenn::Base::Boxed::CrossBool;
using Quillon::BrennSDK::Services::IReviewService;

// The provider is chosen per call, null or "" meaning the default one, and is looked up inside the
// Run lambda without a probe beforehand.
void SdkReviewService::Review(const std::optional<std::string>& provider, ReviewCallback callback) {
    // A failed review goes to the catch log only: declining is no SDK fault.
    AsyncCall<CodesAt::None, CrossBool, ReviewCallback, std::tuple<bool>>{
        .Label = "SdkReviewService.Review",
        .Done = std::move(callback),
        .Neutral = std::tuple<bool>(false),
        .Convert = [](const CrossBool& reviewed) { return std::optional<std::tuple<bool>>(reviewed.Value); },
        .Errors = DeliveredErrors::Caught,
        .StartLabel = "SdkReviewService.Review>"}
        .Run([&] { return Operations::Require(m_Service[provider], IReviewService::InterfaceName)->Review(); });
}

} // namespace Marlo
