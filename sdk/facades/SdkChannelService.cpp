/*
 * Opens the channel's pages, runs its plain commands and reads its facts. Each operation asks
 * hasService first and answers at once when there is none; otherwise it resolves the provider
 * inside the lambda it passes to Operations or AsyncCall. The getters and commands finish before
 * returning, and the two page openers answer through callbacks.
 */
#include "sdk/facades/SdkChannelService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossVoid.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::AuthenticateInfo;
using Quillon::BrennSDK::Services::IChannelService;

std::string Label(const char* operation) { return std::string("SdkChannelService.") + operation; }

} // namespace

std::shared_ptr<IChannelService> SdkChannelService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IChannelService::InterfaceName);
}

bool SdkChannelService::hasService() {
    // Looks the service up by DefaultProvider through the static GetService, so the probe does not
    // touch m_Service.
    return _hasService.Has([] { return SdkService<IChannelService>::GetService(DefaultProvider) != nullptr; });
}

std::optional<std::vector<std::string>> SdkChannelService::GetBindSocialList() {
    if (!hasService()) return std::nullopt;
    return Operations::Sync(Label("GetBindSocialList"), std::optional<std::vector<std::string>>(),
                            [&] { return GetProvider()->GetBindSocialList(); });
}

std::shared_ptr<AuthenticateInfo> SdkChannelService::GetUserAuthenticateInfo() {
    if (!hasService()) return nullptr;
    return Operations::Sync(Label("GetUserAuthenticateInfo"), std::shared_ptr<AuthenticateInfo>(), [&] {
        const auto info = GetProvider()->GetUserAuthenticateInfo();
        // The caller gets its own copy, so changing it does not alter the platform's object. A
        // null answer stays null.
        return info ? std::make_shared<AuthenticateInfo>(*info) : nullptr;
    });
}

void SdkChannelService::JumpToSocialBindPage(CodesCallback callback) {
    if (!hasService()) {
        // This answer is given before the method returns, so the caller must be ready for its
        // callback to run inside the call.
        if (callback) callback(SdkHelper::kNotSdkErrorCode, SdkHelper::kNotSdkErrorCode);
        return;
    }
    AsyncCall<CodesAt::First, Brenn::Base::Boxed::CrossVoid, CodesCallback, std::tuple<>>{
        .Label = Label("JumpToSocialBindPage"), .Done = std::move(callback)}
        .Run([&] { return GetProvider()->JumpToSocialBindPage(); });
}

void SdkChannelService::JumpToPhoneBindPage(PhoneBindCallback callback) {
    using Values = std::tuple<std::optional<std::string>>;
    if (!hasService()) {
        if (callback) callback(std::nullopt, SdkHelper::kNotSdkErrorCode, SdkHelper::kNotSdkErrorCode);
        return;
    }
    // CodesAt::Last fits PhoneBindCallback, which takes the result before the codes. Convert wraps
    // a null result too, so an answer without a text is still delivered as a value.
    AsyncCall<CodesAt::Last, std::optional<std::string>, PhoneBindCallback, Values>{
        .Label = Label("JumpToPhoneBindPage"),
        .Done = std::move(callback),
        .Neutral = {std::nullopt},
        .Convert = [](const std::optional<std::string>& result) { return std::optional<Values>(Values(result)); }}
        .Run([&] { return GetProvider()->JumpToPhoneBindPage(); });
}

// Builds the method, its label and the platform call from one name, so the three cannot drift
// apart. MainView gets the label "SdkChannelService.MainView" and calls GetProvider()->MainView().
// A name used here must therefore exist under the same spelling in the class and in
// IChannelService.
#define KILN_CHANNEL_COMMAND(Name)                                                                         \
    void SdkChannelService::Name() {                                                                       \
        if (!hasService()) return;                                                                         \
        Operations::SyncVoid(Label(#Name), [&] { GetProvider()->Name(); });                                \
    }

KILN_CHANNEL_COMMAND(MainView)
KILN_CHANNEL_COMMAND(ShowFloatBall)
KILN_CHANNEL_COMMAND(DismissFloatBall)

#undef KILN_CHANNEL_COMMAND

} // namespace Marlo
