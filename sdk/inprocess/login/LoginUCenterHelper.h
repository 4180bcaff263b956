#pragma once
// The user-centre requests several sign-in flows share: the channel login
// (account user to game user), the token refresh from a stored account
// user, the pending-deletion check and the completion of a signed-in game
// user with real-name and play-time facts. Every operation builds its
// request at the call and sends it each time the result is awaited. Main
// thread only.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/records/UCenterUserInfo.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class LoginUCenterHelper {
public:
    // Any user-centre body: its code, its "info" and its "data" members.
    struct UCenterData {
        int32_t code = 0;
        std::optional<std::string> info;
        nlohmann::ordered_json data = nlohmann::ordered_json::object();
        bool hasData = false; // "data" is an object

        // A body that is not a JSON object throws.
        static UCenterData Read(const Respond& respond);
    };

    using GameUser = std::optional<Svinner::UCenterUserPlusInfo>;

    static AwaitablePtr<GameUser> UCenterChannelLogin(const Svinner::UCenterUserInfo& info, Services::Types::ImplType itype,
                                                      const std::string& channelLoginTypeId,
                                                      const std::shared_ptr<Services::IGatewayService>& gatewayService,
                                                      const std::shared_ptr<Services::IDeviceService>& deviceService);
    static AwaitablePtr<Brenn::Base::Boxed::CrossVoid> RefreshToken(const std::optional<std::string>& uid,
                                                                    const std::shared_ptr<Services::IDeviceService>& deviceService,
                                                                    const std::shared_ptr<Services::IGatewayService>& gatewayService);
    static AwaitablePtr<std::shared_ptr<const Services::UserInfo>> UpdateUserRealName(
        const Svinner::UCenterUserPlusInfo& cInfo, const std::shared_ptr<Services::IDeviceService>& deviceService);
    static void CheckUnregisterUser(const Respond& info, Services::Types::ImplType type);
    static AwaitablePtr<Respond> ConvertUserCenterResponse(const Respond& info);

    // The user centre's error for a body whose code is not 0 (its trace id from the answer's "Trace-Id").
    [[noreturn]] static void ThrowUserCentreError(int32_t code, const std::optional<std::string>& info, const Respond& respond);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
