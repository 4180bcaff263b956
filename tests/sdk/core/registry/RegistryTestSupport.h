/*
 * Lets a test start a ServiceManager from a config it writes itself and then see what happened.
 * The test binds class names to fakes in the ServiceCatalogue, writes modules that list service
 * interfaces, and calls Build(). Binding and writing have to come first, because the manager does
 * its start-up work while it is constructed. Afterwards the hook calls can be read from Events()
 * and the messages from m_Log. Events() and FakeGateway::s_FailInitialize are static and outlive a
 * single test, so SetUp puts both back.
 */
#pragma once
// The in-process registry under test: a fixture that resets every static
// holder, serves the "config" asset from a scratch folder and captures the
// SDK log, plus recording fakes of the services the table creates.

#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/Resources.h"
#include "support/ScratchFolder.h"
#include "kiln/engine/SystemInfo.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/registry/ServiceCatalogue.h"
#include "sdk/core/registry/ServiceManager.h"
#include "sdk/core/services/ICustomerService.h"
#include "sdk/core/services/IGatewayInnerService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/ILogService.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IPayService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RegistryTestSupport {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossBool;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload;
using OptionalText = std::optional<std::string>;
namespace Services = Quillon::BrennSDK::Services;
namespace Svinner = Quillon::BrennSDK::Native::Server::Svinner;
namespace Svmgr = Quillon::BrennSDK::Native::Server::Svmgr;
using Lifecycle = BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle;

// What the fakes did, in order: "load:<tag>", "start:<tag>", "initialize".
inline std::vector<std::string>& Events() {
    // A static inside an inline function is one object for the whole program, so fakes and tests
    // in different source files see the same list.
    static std::vector<std::string> s_Events;
    return s_Events;
}

// Hooks through IServiceLifecycle, recorded under a tag.
class RecordingLifecycle : public virtual Lifecycle {
public:
    // The tag tells fakes apart in the one shared list: a FakeLogin built with "qq" records
    // "load:qq". Lifecycle is a virtual base, so a fake holds a single copy of it even if another
    // of its bases derives virtually from it too.
    explicit RecordingLifecycle(std::string tag) : m_Tag(std::move(tag)) {}
    void OnServiceLoad() override { Events().push_back("load:" + m_Tag); }
    void OnServiceStart() override { Events().push_back("start:" + m_Tag); }
    void OnServiceUnload() override { Events().push_back("unload:" + m_Tag); }

private:
    std::string m_Tag;
};

// Meant for lookups and hook order only. Login() returns a null awaitable, so a test can check
// which instance it was given but must not await its result. Different tags keep several instances
// apart in Events().
class FakeLogin : public Services::ILoginService, public RecordingLifecycle {
public:
    explicit FakeLogin(std::string tag = "login") : RecordingLifecycle(std::move(tag)) {}
    std::shared_ptr<IAwaitable<std::shared_ptr<const Services::UserInfo>>> Login() override { return nullptr; }
    void Logout() override {}
    System::Action<> RegisterUserStateListener(const std::shared_ptr<Services::IUserStateListener>&) override {
        return {};
    }
};

// The public gateway service alone, answering nothing.
class FakeGatewayService : public Services::IGatewayService {
public:
    // The null here is the awaitable itself, not a result inside one, and the same goes for the
    // other asynchronous methods of this class.
    std::shared_ptr<IAwaitable<std::optional<Services::GatewayRespondInfo>>> Distribute(
        const std::optional<Services::GatewayRequestInfo>&) override {
        return nullptr;
    }
    std::shared_ptr<IAwaitable<std::optional<Services::GatewayRespondInfo>>> DistributeTo(
        const std::optional<Services::GatewayRequestInfo>&, const OptionalText&) override {
        return nullptr;
    }
    std::shared_ptr<IAwaitable<std::optional<std::vector<std::string>>>> GetRegionList() override { return nullptr; }
    void SetGameRegionId(const OptionalText&) override {}
    std::optional<Services::RegionInfo> GetCurrentRegion() override { return std::nullopt; }
    void CleanRegionCache() override {}
    bool SetTraefikToken(const OptionalText&) override { return false; }
    OptionalText GetCurrentTraefikToken() override { return std::nullopt; }
    std::optional<Services::RegionInfo> GetRegionInfoByIp() override { return std::nullopt; }
};

// The gateway: the public service and its inner face in one object.
class FakeGateway : public FakeGatewayService, public Svinner::IGatewayInnerService, public RecordingLifecycle {
public:
    FakeGateway() : RecordingLifecycle("gateway") {}

    // The body records "initialize" before it looks at the flag, so a failing run still shows that
    // it was reached. It then either throws or reports success, never both. The exception is
    // thrown inside the awaitable's body, which is created with the TryCaught flag.
    std::shared_ptr<IAwaitable<CrossVoid>> Initialize() override {
        return Awaitable::Create<CrossVoid>(
            [](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) {
                Events().push_back("initialize");
                if (s_FailInitialize) throw System::InvalidOperationException("probe failed");
                awaiter->OnSuccess(CrossVoid{});
            },
            Awaitable::AwaitableFlags::TryCaught);
    }
    int32_t GetGameLogicalId() override { return 7; }

    // Static because the instance is made by the bound factory during Build(), when the test has
    // no object to configure yet. Set it before Build(); SetUp turns it off again for the next
    // test.
    static inline bool s_FailInitialize = false;
};

// Offers both hooks by name only (its table row runs no hooks).
class FakeLog : public Svinner::ILogService {
public:
    // Not an override, so a call through Lifecycle cannot end up here. If "load:log" shows up in
    // Events(), something called the method through the concrete type.
    void OnServiceLoad() { Events().push_back("load:log"); }
    void OnServiceStart() { Events().push_back("start:log"); }
    void Event(const OptionalText&, const OptionalText&, const std::optional<EventPayload>&) override {}
    void DoMonitor(const std::optional<EventPayload>&) override {}
};

// Hooks by name, without IServiceLifecycle, as the customer services have them.
class FakeCustomer : public Services::ICustomerService {
public:
    // Also no override, but the same name and signature as the lifecycle hook, so only code that
    // knows the concrete type can call it.
    void OnServiceLoad() { Events().push_back("load:customer"); }
    void OnServiceStart() { Events().push_back("start:customer"); }
    void ShowCustomer(const std::optional<Services::CustomerInfo>&, const std::optional<EventPayload>&) override {}
    std::shared_ptr<IAwaitable<int32_t>> GetUnreadMsgCount(const std::optional<Services::CustomerInfo>&) override {
        return nullptr;
    }
    bool IsWindowShowing() override { return false; }
    void RegisterUnreadCountListener(const System::Action<int32_t>&) override {}
};

// Takes its hooks from RecordingLifecycle under the tag "pay". Every payment call gives a null
// awaitable, an empty optional or nothing, so it serves to test creation and lookup, not payment.
class FakePay : public Services::IPayService, public RecordingLifecycle {
public:
    FakePay() : RecordingLifecycle("pay") {}
    using OrderAwaitable = std::shared_ptr<IAwaitable<std::optional<Services::PayOrderInfo>>>;
    std::optional<std::vector<Services::ProductLocalizePrice>> GetProductLocalizePrice(
        const std::optional<std::vector<std::string>>&) override {
        return std::nullopt;
    }
    OrderAwaitable Pay(const std::optional<Services::ClientProduct>&, const std::optional<Services::Role>&,
                       const OptionalText&, const std::optional<EventPayload>&) override {
        return nullptr;
    }
    std::shared_ptr<IAwaitable<CrossBool>> CheckUnconsumedOrder(const OptionalText&) override { return nullptr; }
    OrderAwaitable ConsumeOrder(const OptionalText&) override { return nullptr; }
    OrderAwaitable PayAfterCheckUnconsumedOrder(const std::optional<Services::ClientProduct>&,
                                                const std::optional<Services::Role>&, const OptionalText&,
                                                const std::optional<EventPayload>&) override {
        return nullptr;
    }
    void RegisterAutoConsumeListener(const System::Action<std::optional<std::vector<Services::PayOrderInfo>>>&) override {}
    void RegisterDiscountListener(const System::Action<std::optional<std::vector<Services::DiscountInfo>>>&) override {}
    OrderAwaitable ConsumeDiscountOrder(const std::optional<Services::DiscountInfo>&, const std::optional<Services::Role>&,
                                        const OptionalText&) override {
        return nullptr;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> GotoSubscribeManagerPage() override { return nullptr; }
    std::shared_ptr<IAwaitable<std::optional<Services::PurchaseStatus>>> QuerySubscribePurchaseStatus(
        const OptionalText&) override {
        return nullptr;
    }
    void SetNotifyUrl(const OptionalText&) override {}
    std::shared_ptr<IAwaitable<OptionalText>> GetStoreRegion() override { return nullptr; }
};

// Binds a class name to a factory of T, counting the instances made.
template <class T>
void BindFake(const std::string& className, std::function<std::shared_ptr<T>()> make, int* made = nullptr) {
    // The factory is moved into the closure, but `made` is kept as a raw pointer. The counter must
    // therefore outlive every call the catalogue may still make to this binding.
    Svmgr::ServiceCatalogue::Bind(className, [make = std::move(make), made] {
        // Counted before make() runs, so a factory that throws is counted as well. A service that
        // is looked up twice but created once leaves the counter at 1.
        if (made) ++*made;
        // make() returns a shared_ptr to the concrete fake and not to an interface. Hooks declared
        // by name only, as in FakeCustomer, are not virtual and can be seen only through that
        // type.
        return Svmgr::InstanceOf(make());
    });
}
template <class T>
void BindFake(const std::string& className, int* made = nullptr) {
    // Uses T's default constructor, so a FakeLogin bound this way records under "login". Pass a
    // factory to the other overload to choose a tag.
    BindFake<T>(className, [] { return std::make_shared<T>(); }, made);
}

// One module of a config: its member name, its configuration object and the
// service interface names it lists.
struct Module {
    // Used as the key in both "modules" and "service", which is how the two halves of a module are
    // matched.
    std::string Name;
    nlohmann::ordered_json Config;
    std::vector<std::string> Services;
};

// One module M with config C and service S gives
// {"cfg":{"0":{"0":{"modules":{"M":C},"service":{"M":["S"]}}}}}. If two modules share a name, the
// later one replaces the earlier in both objects.
inline std::string ConfigText(const std::vector<Module>& modules) {
    nlohmann::ordered_json element;
    // Created explicitly so that an empty module list still writes two empty objects. Without this
    // the members would be missing and the config would fail for another reason than the test
    // intends.
    element["modules"] = nlohmann::ordered_json::object();
    element["service"] = nlohmann::ordered_json::object();
    for (const Module& module : modules) {
        element["modules"][module.Name] = module.Config;
        element["service"][module.Name] = module.Services;
    }
    nlohmann::ordered_json root;
    // The two "0" steps are the region and the web id, which ConfigManager reports as "0" in these
    // tests. Other keys would end the start before any module is read.
    root["cfg"]["0"]["0"] = element;
    return root.dump();
}

class RegistryFixture : public ::testing::Test {
protected:
    // Resets before the test as well as after it, so state left by another suite in the same
    // process cannot reach this one. The config is not written here: a test that never calls
    // WriteConfig runs without the asset.
    void SetUp() override {
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        KilnEngine::PlayerPrefs::ResetForTests();
        // Makes the folder the root for assets, so the asset "config" is served from config.txt
        // inside it.
        KilnEngine::Resources::SetRoot(m_Scratch.Path());
        Wendal::Cross::Impl::BrennLogger::OpenLog(true);
        Events().clear();
        FakeGateway::s_FailInitialize = false;
    }
    // Runs before the fixture's members are destroyed, so the scratch folder still exists while
    // the registry and the asset root are being reset.
    void TearDown() override {
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        Wendal::Cross::Impl::BrennLogger::ResetForTests();
        KilnEngine::Resources::ResetForTests();
        KilnEngine::PlayerPrefs::DeleteAll();
        KilnEngine::PlayerPrefs::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        Events().clear();
    }

    // The file name has to match the asset name "config". Takes any text, so a test can also
    // supply malformed input.
    void WriteConfig(const std::string& text) { m_Scratch.Write("config.txt", text); }
    void WriteConfig(const std::vector<Module>& modules) { WriteConfig(ConfigText(modules)); }

    // Builds the registry and returns it with everything it logged.
    std::unique_ptr<Quillon::BrennSDK::Services::PresetObject::ServiceManager> Build() {
        // Drops what was logged before, including by an earlier Build() in the same test, so a
        // table test that builds once per row sees only the current row's lines.
        m_Log.Clear();
        return std::make_unique<Quillon::BrennSDK::Services::PresetObject::ServiceManager>();
    }

    bool Logged(const std::string& text) const { return m_Log.Contains(text); }
    // The line that starts with `prefix`, or "" when none does.
    std::string LineStartingWith(const std::string& prefix) const {
        for (const auto& entry : m_Log.Entries()) {
            // Looks at position 0 only, so text in the middle of a line does not count. The first
            // match in log order wins, even if later lines start the same way.
            if (entry.condition.rfind(prefix, 0) == 0) return entry.condition;
        }
        // Callers comparing with an expected line then fail with an empty text, which shows that
        // nothing was logged under that prefix.
        return {};
    }

    // Declared before m_Log and so destroyed after it; both live from before SetUp until after
    // TearDown.
    KilnTests::ScratchFolder m_Scratch{"registry"};
    KilnEngine::LogCapture m_Log;
};

} // namespace RegistryTestSupport
