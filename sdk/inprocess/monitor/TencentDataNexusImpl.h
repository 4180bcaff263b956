#pragma once
// The Tencent analytics SDK's place in a mini-game: the calls the vendor
// would receive are written to the standard output as lines, the rest do
// nothing. The role name and purchase value are never written.

#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/ITencentDataNexusService.h"

#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

class TencentDataNexusImpl : public Services::ITencentDataNexusService,
                             public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    static constexpr const char* ClassName = "TencentDataNexusImpl";

    void SetOpenId(const std::optional<std::string>& openId) override;
    void OnRegister() override;
    void OnCreateRole(const std::optional<std::string>& roleName) override;
    void OnTutorialFinish() override {}
    void OnPurchase(int32_t) override {}
    void OnEnterForeground() override {}
    void OnEnterBackground() override {}
    void OnAppStart() override {}
    void OnAppQuit() override {}
    void OnAddToWishlist() override {}
    void OnShare(const std::optional<std::string>& target) override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}
};

// The vendor's bridge calls; nothing in this system calls them.
class TencentAdCross {
public:
    static void CallInitSDK(const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&, bool) {}
    static void CallSetOpenId(const std::optional<std::string>&) {}
    static void CallRegister() {}
    static void CallCreateRole(const std::optional<std::string>&) {}
    static void CallTutorialFinish() {}
    static void CallPurchase(int) {}
    static void CallEnterForeground() {}
    static void CallEnterBackground() {}
    static void CallAppStart() {}
    static void CallAppQuit() {}
    static void CallAddToWishlist() {}
    static void CallShare(const std::optional<std::string>&) {}
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
