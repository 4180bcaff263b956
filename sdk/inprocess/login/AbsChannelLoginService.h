#pragma once
// A sign-in whose platform is itself the channel: no social login, the
// channel type id of the implementation. Nothing derives from it yet;
// Dispatch and ChannelLogin are not offered.

#include "kiln/base/Exceptions.h"
#include "sdk/core/TypeId.h"
#include "sdk/inprocess/login/AbsLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class AbsChannelLoginService : public AbsLoginService {
public:
    // Throws System::NotImplementedException at the call.
    AwaitablePtr<GameUser> Dispatch(const PlatformUser&) override {
        throw System::NotImplementedException("AbsChannelLoginService.Dispatch");
    }
    // Throws System::NotImplementedException at the call.
    AwaitablePtr<GameUser> ChannelLogin(const std::optional<Svinner::UCenterUserInfo>&) override {
        throw System::NotImplementedException("AbsChannelLoginService.ChannelLogin");
    }
    std::optional<std::string> GetChannelLoginTypeId() override {
        return Services::Types::TypeId::Channel(GetImplementationType());
    }
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
