/*
 * Makes ad errors in two steps: the constructor takes a code from the ad group, then Message gets
 * the matching fixed text.
 */
#include "sdk/core/errors/AdError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* ParamErrorText = "客户端调用接口时，传参存在问题";
constexpr const char* NoAdCacheErrorText = "广告还未准备完成";
constexpr const char* PlayErrorText = "广告播放失败了";
constexpr const char* CancleWatchErrorText = "用户取消观看广告";

} // namespace

AdError AdError::ParamError() {
    AdError error(main::business::ad::ad_param_error);
    error.Message = ParamErrorText;
    return error;
}

AdError AdError::NoAdCacheError() {
    AdError error(main::business::ad::ad_not_ready);
    error.Message = NoAdCacheErrorText;
    return error;
}

// Playback is the one ad failure here that takes a cause; the text is assigned last, so it wins
// over any message the constructor set.
AdError AdError::PlayError(const std::exception_ptr& exp) {
    AdError error(main::business::ad::ad_playback_failed, exp);
    error.Message = PlayErrorText;
    return error;
}

AdError AdError::CancleWatchError() {
    AdError error(main::business::ad::ad_user_cancel_watch);
    error.Message = CancleWatchErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
