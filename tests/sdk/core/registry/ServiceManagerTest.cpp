// The in-process registry built from "config" assets: which instances it
// makes, in what order it loads and starts them, how lookups answer, and
// what it reports when the configuration cannot be used.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/registry/ServiceDefiner.h"

namespace {

using namespace RegistryTestSupport;
using Quillon::BrennSDK::Services::PresetObject::ServiceManager;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ServiceType;
using Quillon::Config::ConfigManager;
using Quillon::Config::ConfigResolver;
using Svmgr::NativeServiceManager;

// An empty object rather than null, for modules whose settings play no part in the test.
const nlohmann::ordered_json NoConfig = nlohmann::ordered_json::object();

// The gateway every successful start needs, in the network module.
Module GatewayModule() { return {"module_Network_gw_default", {{"authorization", "x"}}, {"IGatewayService"}}; }

class ServiceManagerTest : public RegistryFixture {
protected:
    // Listing the gateway in the config is not enough: its class must also be bound, under the
    // name the IGatewayService row gives for Default. Tests that expect a full start therefore
    // pair this call with GatewayModule().
    void BindGateway() { BindFake<FakeGateway>("GatewayServiceImpl"); }
};

// The last part of "module_Login_x_WeChat" picks ImplType::WeChat and the listed ILoginService
// picks the kind; together they lead through the service table to the class name
// "WechatMNGLoginImpl". The "x" has no effect on the result.
TEST_F(ServiceManagerTest, WeChatLoginModuleRegistersItsClassUnderTheKinds) {
    int made = 0;
    BindFake<FakeLogin>("WechatMNGLoginImpl", &made);
    BindGateway();
    nlohmann::ordered_json wechat = {{"app_id", "wx1"}};
    WriteConfig({{"module_Login_x_WeChat", wechat, {"ILoginService"}}, GatewayModule()});
    auto manager = Build();
    EXPECT_TRUE(Logged("---------初始化成功----------"));

    // Text lookups ignore case: "wechat" finds what the config spells "WeChat". Both lookups must
    // give the same pointer and leave the count at 1, so a lookup hands out the registered
    // instance and never makes another.
    auto byText = manager->GetService<Services::ILoginService>("wechat");
    ASSERT_NE(byText, nullptr);
    EXPECT_EQ(manager->GetService<Services::ILoginService>(ImplType::WeChat), byText);
    EXPECT_NE(std::dynamic_pointer_cast<FakeLogin>(byText), nullptr);
    EXPECT_EQ(made, 1);
    // Settings are filed under the pair of service kind and implementation, not under the module
    // name, and come back unchanged.
    EXPECT_EQ(ConfigManager::Instance().GetConfig(ServiceType::LoginService, ImplType::WeChat), wechat);
    EXPECT_EQ(manager->GetService<Services::ILoginService>(), nullptr) << "no default login configured";
}

TEST_F(ServiceManagerTest, ModuleNames) {
    struct Row {
        const char* Name;
        bool Accepted;
    };
    // Apart from the exact name "builtin", a usable name splits at "_" into four parts: "module",
    // a module kind, a free middle part and an implementation. "module_Login_WeChat" gives three
    // parts and "module_Login_a_b_WeChat" five, so both fail, while the space in "anything goes"
    // does no harm. Case is ignored for the kind and for implementations other than "default", but
    // the leading "module" must be lower case. Module kinds are a separate set from service kinds:
    // "Network" is one of them, yet it hosts IGatewayService.
    const Row rows[] = {
        {"builtin", true},
        {"module_Login_x_WeChat", true},
        {"module_login_x_wechat", true},
        {"module_PAY_anything goes_version", true},
        {"module_Network_gw_default", true},
        {"module_Login_x_Default", false}, // "default" only in lower case
        {"Module_Login_x_WeChat", false},
        {"builtin_x", false},
        {"module_Login_WeChat", false},
        {"module_Login_a_b_WeChat", false},
        {"module_Login_x_Xiaomi_oversea", false}, // the kind's own "_" splits it
        {"module_Nothing_x_WeChat", false},
        {"module_Login_x_Nowhere", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Registrations and settings outlive one pass of the loop, so each row resets before it
        // binds and builds. Without that, an earlier row's instances could still be there when a
        // later row is checked.
        ServiceManager::ResetForTests();
        BindFake<FakeLogin>("WechatMNGLoginImpl");
        BindFake<FakePay>("VersionPayServiceImpl");
        BindGateway();
        // The module lists no service, so only its name matters.
        WriteConfig({{row.Name, NoConfig, {}}, GatewayModule()});
        auto manager = Build();
        if (row.Accepted) {
            EXPECT_TRUE(Logged("---------初始化成功----------"));
        } else {
            // A failed start still hands back a manager, so the outcome is read from the log. The
            // message repeats the module name exactly as configured, with its case kept.
            EXPECT_EQ(LineStartingWith("---------初始化失败----------"),
                      std::string("---------初始化失败----------module not found, module name: ") + row.Name);
        }
    }
}

TEST_F(ServiceManagerTest, ServiceNames) {
    struct Row {
        const char* Service;
        bool Accepted;
    };
    // The whole interface name has to match, ignoring case. "loginservice" fails for want of the
    // leading "I" and "ILogin" for want of the ending, so neither a bare kind name nor a prefix
    // will do.
    const Row rows[] = {
        {"ILoginService", true}, {"iloginservice", true}, {"ILOGINSERVICE", true},
        {"loginservice", false}, {"IUpdateServcie", false}, {"ILogin", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Service);
        ServiceManager::ResetForTests();
        BindFake<FakeLogin>("QQWebLoginImpl");
        BindGateway();
        WriteConfig({{"module_Login_x_QQ", NoConfig, {row.Service}}, GatewayModule()});
        auto manager = Build();
        if (row.Accepted) {
            EXPECT_NE(manager->GetService<Services::ILoginService>("QQ"), nullptr);
        } else {
            EXPECT_EQ(LineStartingWith("---------初始化失败----------"),
                      std::string("---------初始化失败----------service type not found, module name: module_Login_x_QQ, "
                                  "service type name: ") +
                          row.Service);
        }
    }
}

// Identity is the pair of service kind and implementation. All three modules ask for LoginService
// with QQ, so the later two add nothing, neither an instance nor settings merged into the first,
// even though "Other" is a different module kind from "Login".
TEST_F(ServiceManagerTest, OnePairInTwoModulesMakesOneInstanceWithTheFirstModulesConfig) {
    int made = 0;
    BindFake<FakeLogin>("QQWebLoginImpl", &made);
    BindGateway();
    WriteConfig({
        {"module_Login_first_QQ", {{"which", "first"}}, {"ILoginService"}},
        {"module_Other_second_QQ", {{"which", "second"}}, {"ILoginService"}},
        {"module_Login_third_QQ", {{"which", "third"}}, {"ILoginService"}}, // same module kind as the first
        GatewayModule(),
    });
    auto manager = Build();
    EXPECT_TRUE(Logged("---------初始化成功----------"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ConfigManager::Instance().GetConfig(ServiceType::LoginService, ImplType::QQ),
              (nlohmann::ordered_json{{"which", "first"}}));
    // QQ appears once although three modules name it, so repeats are already dropped in the
    // resolver's list and not just when instances are made.
    EXPECT_EQ(ConfigResolver::Instance().GetServiceInstances(ServiceType::LoginService),
              std::vector<ImplType>{ImplType::QQ});
}

TEST_F(ServiceManagerTest, LookupsByDefaultNameAndUnknownNames) {
    BindFake<FakePay>("VersionPayServiceImpl");
    BindGateway();
    WriteConfig({{"module_Pay_store_Version", NoConfig, {"IPayService"}}, GatewayModule()});
    auto manager = Build();
    EXPECT_EQ(manager->GetService<Services::IPayService>(), nullptr) << "the lookup uses Default";
    EXPECT_NE(manager->GetService<Services::IPayService>(ImplType::Version), nullptr);
    EXPECT_NE(manager->GetService<Services::IPayService>("VERSION"), nullptr);
    // An implementation that exists but has no instance gives null, as the Default lookup above
    // does; text that names no implementation throws. "store" is only the free middle part of the
    // module name, so it cannot be used to find the service.
    EXPECT_THROW(manager->GetService<Services::IPayService>("store"), System::NotImplementedException);
    // This overload derives the service kind from the interface's own name. The gateway instance
    // does implement the inner interface, but reaching it takes a lookup that states the kind, as
    // in CrossCastAndInvalidCast.
    EXPECT_THROW(manager->GetService<Svinner::IGatewayInnerService>(), System::NotImplementedException)
        << "no service kind is named after the inner interface";
}

TEST_F(ServiceManagerTest, EveryLoadComesBeforeAnyStartAndTheGatewayInitializesLast) {
    // Both logins are the same fake class, so each factory passes its own label; with the default
    // label the events could not show which of the two was loaded first.
    BindFake<FakeLogin>("QQWebLoginImpl", std::function<std::shared_ptr<FakeLogin>()>([] {
                            return std::make_shared<FakeLogin>("qq");
                        }));
    BindFake<FakeLogin>("WechatMNGLoginImpl", std::function<std::shared_ptr<FakeLogin>()>([] {
                            return std::make_shared<FakeLogin>("wechat");
                        }));
    BindFake<FakeCustomer>("WechatMngCustomerImpl");
    BindFake<FakePay>("VersionPayServiceImpl");
    BindGateway();
    // The order here is mixed on purpose: the WeChat login is the fourth module but loads second,
    // because it joins the login kind that the first module opened. The gateway is second in the
    // list, yet its "initialize" still has to come after every start.
    WriteConfig({
        {"module_Login_a_QQ", NoConfig, {"ILoginService"}},
        GatewayModule(),
        {"module_Customer_c_WeChat", NoConfig, {"ICustomerService"}},
        {"module_Login_b_WeChat", NoConfig, {"ILoginService"}},
        {"module_Pay_d_Version", NoConfig, {"IPayService"}},
    });
    auto manager = Build();
    EXPECT_TRUE(Logged("---------初始化成功----------"));
    // Kinds in first-seen order (login, gateway, customer, pay), each kind's implementations in order.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load:qq", "load:wechat", "load:gateway", "load:customer", "load:pay",
                                                  "start:qq", "start:wechat", "start:gateway", "start:customer",
                                                  "start:pay", "initialize"}));
    EXPECT_TRUE(Logged("ExploreServices NoticeServiceOnStart OnServiceStart"));
    EXPECT_TRUE(Logged("ExploreServices Success"));
}

TEST_F(ServiceManagerTest, RowWithoutHooksIsNeverLoadedOrStarted) {
    BindFake<FakeLog>("DefaultLogService");
    BindGateway();
    // "builtin" has no implementation part, and its services are registered as Default, which is
    // how the lookup below finds this one.
    WriteConfig({{"builtin", NoConfig, {"ILogService"}}, GatewayModule()});
    auto manager = Build();
    EXPECT_TRUE(Logged("---------初始化成功----------"));
    EXPECT_NE(NativeServiceManager::GetService<Svinner::ILogService>(ServiceType::LogService, ImplType::Default), nullptr);
    // Only the gateway leaves events. The ILogService row has Hooks set to false, which skips load
    // and start but not registration.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load:gateway", "start:gateway", "initialize"}));
}

// One configuration that stops the start partway. The test appends the gateway module to Modules,
// so the gateway is always the last kind to be reached, and its absence from the events shows that
// the run stopped at the failure instead of skipping over it.
struct FailureCase {
    const char* Label;
    std::vector<Module> Modules;
    const char* Log;       // the line that names the failure
    // Compared as the full rest of the line, so an empty string means that nothing may follow the
    // prefix.
    const char* Message;   // after "---------初始化失败----------"
    std::vector<std::string> EventsSeen;
};

TEST_F(ServiceManagerTest, FailureMidwayLeavesEarlierInstancesRegisteredAndUnstarted) {
    // The cases fail at three successive steps. Douyin is in the login row but its class is never
    // bound, so there is no factory to call. ShareService is a known kind with no row in the table
    // at all. WeChat has a bound factory, but that factory returns null. In each case the QQ login
    // comes first and gets as far as its load.
    const std::vector<FailureCase> cases = {
        {"unbound implementation",
         {{"module_Login_a_QQ", NoConfig, {"ILoginService"}}, {"module_Login_b_Douyin", NoConfig, {"ILoginService"}}},
         "ExploreServices !specifyServiceDefiner",
         "",
         {"load:login"}},
        {"kind outside the table",
         {{"module_Login_a_QQ", NoConfig, {"ILoginService"}}, {"module_Share_s_default", NoConfig, {"IShareService"}}},
         "ExploreServices specifyServiceDefiner == null",
         "serviceTypes 未找到ShareService",
         {"load:login"}},
        {"factory giving nothing",
         {{"module_Login_a_QQ", NoConfig, {"ILoginService"}}, {"module_Login_b_WeChat", NoConfig, {"ILoginService"}}},
         "ExploreServices instance == null",
         "",
         {"load:login"}},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.Label);
        ServiceManager::ResetForTests();
        // The event list carries over between cases and is compared whole, so the last case's
        // "load:login" has to go first.
        Events().clear();
        BindFake<FakeLogin>("QQWebLoginImpl");
        // Bound in every case, but called only in the last one, since no other case configures the
        // WeChat login.
        BindFake<FakeLogin>("WechatMNGLoginImpl", std::function<std::shared_ptr<FakeLogin>()>([] { return nullptr; }));
        BindGateway();
        std::vector<Module> modules = failure.Modules;
        modules.push_back(GatewayModule());
        WriteConfig(modules);
        auto manager = Build();
        EXPECT_TRUE(Logged(failure.Log));
        EXPECT_EQ(LineStartingWith("---------初始化失败----------"),
                  std::string("---------初始化失败----------") + failure.Message);
        EXPECT_EQ(Events(), failure.EventsSeen) << "nothing started, the gateway untouched";
        // A failed start is not rolled back: what was registered before it can still be looked up,
        // loaded but never started.
        EXPECT_NE(manager->GetService<Services::ILoginService>("QQ"), nullptr) << "registered before the failure";
        // Null and not an exception, because the gateway kind is known and merely has no instance.
        EXPECT_EQ(manager->GetService<Services::IGatewayService>(), nullptr);
    }
}

TEST_F(ServiceManagerTest, CrossCastAndInvalidCast) {
    BindGateway();
    WriteConfig({GatewayModule()});
    auto manager = Build();
    auto gateway = manager->GetService<Services::IGatewayService>();
    ASSERT_NE(gateway, nullptr);
    // One registered object serves both interfaces. Storage is by kind and implementation, and the
    // interface asked for is reached by a cast at lookup, so the same key can be read as either
    // type.
    auto inner = NativeServiceManager::GetService<Svinner::IGatewayInnerService>(ServiceType::GatewayService,
                                                                                 ImplType::Default);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetGameLogicalId(), 7);
    EXPECT_EQ(std::dynamic_pointer_cast<Services::IGatewayService>(inner), gateway);
    // An instance that does not implement the requested interface throws, while a key with no
    // instance, as in the next check, gives null. Callers can thus tell a wrong type from an
    // absent service.
    EXPECT_THROW(NativeServiceManager::GetService<Services::ILoginService>(ServiceType::GatewayService, ImplType::Default),
                 System::InvalidOperationException);
    EXPECT_EQ(NativeServiceManager::GetService<Services::ILoginService>(ServiceType::LoginService, ImplType::QQ), nullptr);

    // An instance registered under a kind it does not serve: the lookup is an invalid cast.
    NativeServiceManager::RegisterService(ServiceType::PayService, ImplType::Version, std::make_shared<FakeLogin>());
    EXPECT_THROW(manager->GetService<Services::IPayService>(ImplType::Version), System::InvalidOperationException);
    // The FakeLogin from the previous registration has to survive this call. Had the null replaced
    // or removed it, the lookup would find nothing and return null instead of throwing.
    NativeServiceManager::RegisterService(ServiceType::PayService, ImplType::Version, nullptr);
    EXPECT_THROW(manager->GetService<Services::IPayService>(ImplType::Version), System::InvalidOperationException)
        << "a null registration is ignored";
}

TEST_F(ServiceManagerTest, TableBindsClassesBoundAfterItsFirstUse) {
    // Two different answers: AdService has a row but no bound class, so its factory map exists and
    // is empty, while ShareService has no row and gives a null pointer. Callers must check for
    // null before looking for an implementation.
    ASSERT_NE(Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::AdService), nullptr);
    EXPECT_TRUE(Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::AdService)->empty());
    EXPECT_EQ(Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::ShareService), nullptr);
    // Bound only after the lookups above have put the table to use, so a table that fixed its
    // factories on first use would miss it.
    BindFake<FakeLogin>("DouyinMngLoginImpl");
    const auto* logins = Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::LoginService);
    ASSERT_NE(logins, nullptr);
    EXPECT_TRUE(logins->contains(ImplType::Douyin));

    // The callback fills the map and then returns the kind that the map belongs to. LoginService
    // held Douyin before, so a merge would leave two entries; the size of 1 shows that the old
    // ones are gone.
    Svmgr::ServiceDefiner::Define([](Svmgr::ServiceDefiner::FactoryMap& factories) {
        factories[ImplType::Version] = [] { return Svmgr::InstanceOf(std::make_shared<FakePay>()); };
        return ServiceType::LoginService;
    });
    // Fetched anew, since the earlier pointer was taken before the definition was replaced.
    logins = Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::LoginService);
    ASSERT_NE(logins, nullptr);
    EXPECT_EQ(logins->size(), 1u) << "a definition replaces the kind's factories";
    EXPECT_TRUE(logins->contains(ImplType::Version));

    // Cleaning removes the kinds themselves and not just their factories: LoginService now gives
    // null, as a kind without a row does, and a lookup does not bring the table back.
    Svmgr::ServiceDefiner::CleanServiceTypeMeta();
    EXPECT_EQ(Svmgr::ServiceDefiner::GetDefinedServiceTypeMeta(ServiceType::LoginService), nullptr);
}

// Guards the table as a whole. Rows are compared by position, and so are the classes within a row,
// so reordering fails as surely as a changed name. The class names are the strings that binding
// uses, which makes their exact spelling part of the contract. Hooks is false for ILogService,
// IWechatSubscribeService and IAdManagerService.
TEST_F(ServiceManagerTest, ServiceTableRows) {
    struct Row {
        const char* Interface;
        ServiceType Kind;
        std::vector<std::pair<ImplType, std::string>> Classes;
        bool Hooks;
    };
    const std::vector<Row> expected = {
        {"IDeviceService", ServiceType::DeviceService, {{ImplType::Default, "DeviceServiceImpl"}}, true},
        {"IBigDataMonitorService", ServiceType::BigDataMonitorService, {{ImplType::Default, "BigDataMonitorServiceImpl"}}, true},
        {"IAccountService", ServiceType::AccountService, {{ImplType::Default, "AccountServiceImpl"}}, true},
        {"ILoginService",
         ServiceType::LoginService,
         {{ImplType::Device, "DeviceLoginServiceImpl"},
          {ImplType::QQ, "QQWebLoginImpl"},
          {ImplType::WeChatWeb, "WeChatWebLoginImpl"},
          {ImplType::WeChat, "WechatMNGLoginImpl"},
          {ImplType::Douyin, "DouyinMngLoginImpl"}},
         true},
        {"IPackageService", ServiceType::PackageService, {{ImplType::Default, "PackageServiceImpl"}}, true},
        {"IGatewayService", ServiceType::GatewayService, {{ImplType::Default, "GatewayServiceImpl"}}, true},
        {"ILogService", ServiceType::LogService, {{ImplType::Default, "DefaultLogService"}}, false},
        {"IPayService",
         ServiceType::PayService,
         {{ImplType::Version, "VersionPayServiceImpl"},
          {ImplType::WeChatMngAndroid, "WeChatMngAndroidPayImpl"},
          {ImplType::WeChatMngIos, "WeChatMngIosPayImpl"},
          {ImplType::DouyinMngAndroid, "DouyinMngAndroidPayImpl"},
          {ImplType::DouyinMngIos, "DouyinMngIosPayImpl"}},
         true},
        {"ITranslateService", ServiceType::TranslateService, {{ImplType::Default, "TranslateServiceImpl"}}, true},
        {"ICloudStorageService", ServiceType::CloudStorageService, {{ImplType::Default, "CloudStoreageImpl"}}, true},
        {"ICustomerService",
         ServiceType::CustomerService,
         {{ImplType::WeChat, "WechatMngCustomerImpl"}, {ImplType::Douyin, "DouyinMngCustomerImpl"}},
         true},
        {"IWechatSubscribeService", ServiceType::WechatSubscribeService, {{ImplType::Default, "WechatMngSubscribeImpl"}}, false},
        {"IWechatShareService", ServiceType::WechatShareService, {{ImplType::Default, "WechatMngShareImpl"}}, true},
        {"ITencentDataNexusService", ServiceType::TencentDataNexusService, {{ImplType::Default, "TencentDataNexusImpl"}}, true},
        {"IAdService", ServiceType::AdService, {{ImplType::Default, "AdServiceImpl"}}, true},
        {"IAdManagerService",
         ServiceType::AdManagerService,
         {{ImplType::WeChat, "WechatAdImpl"}, {ImplType::Douyin, "DouyinAdImpl"}},
         false},
        {"ISolarEngineMonitorService", ServiceType::SolarEngineMonitorService, {{ImplType::Default, "SolarEngineMonitorImpl"}}, true},
    };
    auto rows = Svmgr::ServiceDefiner::Rows();
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].Interface);
        EXPECT_EQ(rows[i].Interface, expected[i].Interface);
        EXPECT_EQ(rows[i].Kind, expected[i].Kind);
        EXPECT_EQ(rows[i].Hooks, expected[i].Hooks);
        std::vector<std::pair<ImplType, std::string>> classes;
        for (const auto& impl : rows[i].Implementations) classes.emplace_back(impl.Impl, std::string(impl.ClassName));
        EXPECT_EQ(classes, expected[i].Classes);
    }
}

} // namespace
