// The in-process SDK end to end: the registry built from a "config" asset
// naming the built-in services beside two rows of fakes, the gateway one of
// them; its services reached through the process-wide manager source; a text
// encrypted under the configured key and decrypted by openssl.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "sdk/core/ServiceManagerSource.h"
#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/core/builtin/OpensslSupport.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IPackageService.h"


namespace {

using namespace RegistryTestSupport;
using Quillon::BrennSDK::Entities::SVImpl::Tools::CryptoTool;
using Quillon::BrennSDK::Services::PresetObject::ServiceManager;
using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;

class InProcessSdkTest : public RegistryFixture {
protected:
    void TearDown() override {
        ServiceManagerSource::Reset();
        RegistryFixture::TearDown();
    }
};

TEST_F(InProcessSdkTest, RegistryFromConfigServesTheBuiltinsAndEncryptsForOpenssl) {
    OpensslSupport::MakeRsaKey(m_Scratch, "user-centre", 2048);
    const std::string publicKey = KilnTests::ScratchFolder::Read(m_Scratch.File("user-centre.pub.pem"));

    BindFake<FakeGateway>("GatewayServiceImpl");
    BindFake<FakeLog>("DefaultLogService");
    WriteConfig({
        {"builtin",
         {{"app_key", "app-key-1"}, {"@game_id", "game-9"}, {"is_chinese_mainland", true}, {"public_key", publicKey}},
         {"IDeviceService", "IPackageService", "ILogService"}},
        {"module_Network_gateway_default", {{"authorization", "bearer"}}, {"IGatewayService"}},
    });
    ServiceManagerSource::Set(std::make_shared<ServiceManager>());
    EXPECT_TRUE(Logged("---------初始化成功----------"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"load:gateway", "start:gateway", "initialize"}));

    auto manager = ServiceManagerSource::Get();
    auto device = manager->GetService<Services::IDeviceService>();
    auto package = manager->GetService<Services::IPackageService>();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(package, nullptr);
    EXPECT_TRUE(device->IsChineseMainland());
    EXPECT_EQ(package->GetAppKey(), "app-key-1");
    EXPECT_EQ(package->GetGameId(), "game-9");
    EXPECT_NE(manager->GetService<Services::IGatewayService>(), nullptr);

    // The package service is its own inner face, and its payload reads the registered device service.
    auto inner = std::dynamic_pointer_cast<Svinner::IPackageInnerService>(package);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetEventPayload().value()["device_id"], device->GetMarloDeviceId().value());

    // The key as a service reads it from its module, then openssl's round trip.
    auto config = Quillon::Config::ConfigManager::Instance().GetConfig(
        Quillon::BrennSDK::Services::Types::ServiceType::DeviceService, Quillon::BrennSDK::Services::Types::ImplType::Default);
    ASSERT_TRUE(config.has_value());
    std::string cipher = CryptoTool::EncryptWithPublicKey((*config)["public_key"].get<std::string>(), "captcha 6021");
    EXPECT_EQ(OpensslSupport::Decrypt(m_Scratch, "user-centre", cipher), "captcha 6021");
}

} // namespace
