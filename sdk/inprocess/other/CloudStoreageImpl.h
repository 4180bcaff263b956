#pragma once
// Texts kept under keys at the gateway's cloud vault: save, read, delete.
// Each operation builds its request at the call and sends it on every
// await; a failed request is a CloudStorageError 913001, an answer whose
// "code" is not 0 a CloudStorageError of that code. Main thread only.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/ICloudStorageService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Other {

class CloudStoreageImpl : public Services::ICloudStorageService,
                          public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    static constexpr const char* ClassName = "CloudStoreageImpl";
    using Text = std::optional<std::string>;

    Login::AwaitablePtr<Brenn::Base::Boxed::CrossVoid> SaveData(const Text& key, const Text& data) override;
    Login::AwaitablePtr<Text> GetData(const Text& key) override;
    Login::AwaitablePtr<Brenn::Base::Boxed::CrossVoid> DeleteData(const Text& key) override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

private:
    std::shared_ptr<Services::IGatewayService> Gateway();

    std::shared_ptr<Services::IGatewayService> GatewayService;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Other
