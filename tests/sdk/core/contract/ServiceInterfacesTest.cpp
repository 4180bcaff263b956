// The generated interfaces as C++ sees them: the type map on a few telling
// signatures, a derived record surviving as a result, and one object serving
// two interfaces reached from either.

#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/IServiceManager.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/services/IAdService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/INetService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/core/services/IUcenterSocialLoginService.h"
#include "sdk/core/services/IUtilityService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace Quillon::BrennSDK::Services;
using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossBool;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload;
using Quillon::BrennSDK::Native::Server::Svinner::IPackageInnerService;
using Quillon::BrennSDK::Native::Server::Svinner::IUcenterLoginService;
using Quillon::BrennSDK::Native::Server::Svinner::IUcenterSocialLoginService;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserInfo;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;
using Quillon::BrennSDK::Services::PresetObject::ServiceQuery;

using OptionalText = std::optional<std::string>;

// Records another record extends come back as shared pointers; others as optionals.
static_assert(std::is_same_v<decltype(&ILoginService::Login),
                             std::shared_ptr<IAwaitable<std::shared_ptr<const UserInfo>>> (ILoginService::*)()>);
// The comparison covers the class a member is declared in: for an inherited method, taking its
// address through the derived name gives a pointer typed with the base. SocialLogin must therefore
// be declared in IUcenterSocialLoginService itself, not merely be reachable through it. The result
// points to a const record, so a caller can read it but not change it, while the argument record
// travels as an optional.
static_assert(std::is_same_v<decltype(&IUcenterSocialLoginService::SocialLogin),
                             std::shared_ptr<IAwaitable<std::shared_ptr<const UCenterUserInfo>>> (
                                 IUcenterSocialLoginService::*)(const std::optional<
                                 Quillon::BrennSDK::Native::Server::Svinner::ThirdPartUserInfo>&)>);
// The record comes back by value inside an optional, so a missing area is an empty optional and
// not a rectangle of zeros.
static_assert(std::is_same_v<decltype(&IDeviceService::GetSafeRectArea), std::optional<SafeRectArea> (IDeviceService::*)()>);
// Texts and collections carry null; list elements as the records hold them.
static_assert(std::is_same_v<decltype(&IDeviceService::GetMarloDeviceId), OptionalText (IDeviceService::*)()>);
// The optional sits around the whole list and not around its strings, so a null list differs from
// an empty one, but a null element cannot be expressed. The direct result is a plain bool, whereas
// a bool handed to a callback or an awaitable is a CrossBool.
static_assert(std::is_same_v<decltype(&IDeviceService::IsPermissionGranted),
                             bool (IDeviceService::*)(const std::optional<std::vector<std::string>>&)>);
// Bytes arrive as unsigned 8-bit values. An empty optional means no array at all, which stays
// distinct from an array of length zero.
static_assert(std::is_same_v<decltype(&IUtilityService::LoadAssetsByteArray),
                             std::optional<std::vector<uint8_t>> (IUtilityService::*)(const OptionalText&)>);
// Callables are engine delegates, so delegates made from Lua pass straight in.
static_assert(std::is_same_v<decltype(&IDeviceService::RequestPermission),
                             void (IDeviceService::*)(const std::optional<std::vector<std::string>>&,
                                                      const System::Action<CrossBool>&)>);
// Registration hands back a callable without arguments. The map is optional inside the delegate's
// signature, so a listener has to handle null before it looks up a key.
static_assert(std::is_same_v<decltype(&IAdService::RegisterStatusListener),
                             System::Action<> (IAdService::*)(
                                 const System::Action<std::optional<std::map<std::string, int32_t>>>&)>);
// Two nested shapes are pinned here. The awaited value is a Try whose error half is itself
// optional, and the progress callback receives a function to call for the current progress, not
// the progress record. That function may in turn yield null.
static_assert(std::is_same_v<decltype(&INetService::Download),
                             std::shared_ptr<IAwaitable<Try<CrossBool, std::optional<DownloadError>>>> (INetService::*)(
                                 const std::optional<DownloadInfo>&,
                                 const System::Action<System::Func<std::optional<DownloadProgress>>>&)>);
// Dictionary<string,object> is the event payload; long is 64 bits.
static_assert(std::is_same_v<decltype(&IPackageService::SetEventPayload),
                             void (IPackageService::*)(const std::optional<EventPayload>&)>);
// Spelling the parameter as int64_t keeps the width equal on all platforms, since C++ long has 32
// bits on Windows. A value such as 3,000,000,000 would not fit there, the limit being
// 2,147,483,647.
static_assert(std::is_same_v<decltype(&IDeviceService::IsStorageEnough), bool (IDeviceService::*)(int64_t)>);
// Listeners as shared pointers; every interface under the one root, extension kept.
static_assert(std::is_same_v<decltype(&ILoginService::RegisterUserStateListener),
                             System::Action<> (ILoginService::*)(const std::shared_ptr<IUserStateListener>&)>);
// This trait also holds for a private or ambiguous base, so it proves the inheritance but not that
// a pointer converts. The conversion is exercised by the tests below.
static_assert(std::is_base_of_v<IServiceObject, IUserStateListener>);
static_assert(std::is_base_of_v<IUcenterLoginService, IUcenterSocialLoginService>);
// Abstract means at least one pure virtual method is left, so an implementation has to override
// all of them before it can be created, as the two classes below do.
static_assert(std::is_abstract_v<IDeviceService>);

// A login service whose declared result is the base record while the object delivered is two
// levels more derived, which gives the first test something to lose if the result were copied by
// value.
class PlusLogin : public ILoginService {
public:
    std::shared_ptr<IAwaitable<std::shared_ptr<const UserInfo>>> Login() override {
        // The lambda completes the awaiter before it returns and starts no thread. The test
        // depends on this, because it reads the result straight after Await.
        return Awaitable::Create<std::shared_ptr<const UserInfo>>(
            [](std::shared_ptr<IAwaiter<std::shared_ptr<const UserInfo>>> awaiter) {
                // Created as non-const so that the fields can be filled in; it becomes const only
                // when it is handed over.
                auto user = std::make_shared<UCenterUserPlusInfo>();
                user->UID = "u1";
                user->TavrenUserIdentity = "tavren-7";
                // The pointer converts implicitly to a shared pointer to const UserInfo. It still
                // owns the same object, so the dynamic type survives; a UserInfo held by value
                // would slice off TavrenUserIdentity.
                awaiter->OnSuccess(user);
            },
            Awaitable::AwaitableFlags::TryCaught);
    }
    void Logout() override {}
    // Returns an empty delegate. The test registers no listener, so nothing invokes it.
    System::Action<> RegisterUserStateListener(const std::shared_ptr<IUserStateListener>&) override { return {}; }
};

// Follows one record from the service through the awaitable to the caller, then looks at it as the
// base, the most derived and the middle type.
TEST(ServiceInterfacesTest, RecordResultKeepsItsDerivedType) {
    PlusLogin service;
    // Declared outside the callback and captured by reference, so it has to outlive the awaiter
    // that writes to it.
    std::shared_ptr<const UserInfo> delivered;
    // The failure callback drops the exception, so a failed login shows up only as a null pointer
    // in the check that follows.
    service.Login()->Await(Awaiter::Create<std::shared_ptr<const UserInfo>>(
        [&](const std::shared_ptr<const UserInfo>& user) { delivered = user; }, [](std::exception_ptr) {},
        Awaiter::AwaiterFlags::OneChance));
    // An assertion and not an expectation, because the next lines dereference the pointer and must
    // not run on null.
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(delivered->UID, "u1");
    // The cast looks at the object's real type. It would give null if only the UserInfo part had
    // been delivered.
    auto plus = std::dynamic_pointer_cast<const UCenterUserPlusInfo>(delivered);
    ASSERT_NE(plus, nullptr) << "the caller reads the user centre's record as such";
    EXPECT_EQ(plus->TavrenUserIdentity, "tavren-7");
    // Compares pointers, not contents: the middle type must be a view of the same object, so a
    // copy with equal fields would fail.
    EXPECT_EQ(std::dynamic_pointer_cast<const UCenterUserInfo>(delivered), plus);
}

// One object, two interfaces: the public package service and its inner face.
class BothPackageFaces : public IPackageService, public IPackageInnerService {
public:
    // Empty braces make a null optional here, not an empty list. The same holds for the text
    // getters below that return them.
    std::optional<std::vector<std::string>> GetServiceProviders(const OptionalText&) override { return {}; }
    bool IsServiceExists(const OptionalText&, const OptionalText&) override { return false; }
    // The letter is a marker that the second test reads back through the outer interface.
    OptionalText GetGameId() override { return "g"; }
    // There is no awaitable behind this null pointer, so a test that awaits initialisation needs a
    // different stub. The two migrating variants do the same.
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDK() override { return nullptr; }
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDKWithMigrate(const OptionalText&) override { return nullptr; }
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDKWithMigrate2(const OptionalText&, const OptionalText&) override {
        return nullptr;
    }
    void SetEngineLanguage(const OptionalText&) override {}
    void SetGDPRPermission(bool) override {}
    OptionalText GetRetailId() override { return {}; }
    OptionalText GetAppKey() override { return {}; }
    bool ProvideExitUI() override { return false; }
    OptionalText GetPayload() override { return {}; }
    OptionalText GetSdkVersion() override { return {}; }
    bool IsDebug() override { return false; }
    void SetLogEnv(const OptionalText&) override {}
    void SetEventPayload(const std::optional<EventPayload>&) override {}
    // Declared by both interfaces: one override serves both.
    std::optional<EventPayload> GetEventPayload() override { return EventPayload{{"k", "v"}}; }
    void CleanEventPayload() override {}
    OptionalText GetPackageConfig() override { return {}; }
    // This and the next two getters are not among the 19 operations listed for IPackageService;
    // they come from the inner interface.
    OptionalText GetLogEnv() override { return "PRO"; }
    // Returns true so that the call through the inner interface differs from a default false.
    bool IsEventPayloadHeader() override { return true; }
    OptionalText GetEngineLanguage() override { return "zh-cn"; }
};

TEST(ServiceInterfacesTest, OneObjectIsReachedUnderEachOfItsInterfaces) {
    // The conversion compiles only while the class has a single, unambiguous IServiceObject base.
    // With two interfaces leading to that root, it has to be inherited virtually.
    std::shared_ptr<IServiceObject> object = std::make_shared<BothPackageFaces>();
    // Of chooses the interface to look for, Cast checks the object against it, and As returns the
    // typed pointer. The object goes in under the root type, so the interface has to be found at
    // run time.
    auto outer = ServiceQuery::Of<IPackageService>().Cast(object).As<IPackageService>();
    // Starts again from the same root pointer, so success here does not depend on the outer query.
    auto inner = ServiceQuery::Of<IPackageInnerService>().Cast(object).As<IPackageInnerService>();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->GetGameId(), "g");
    EXPECT_TRUE(inner->IsEventPayloadHeader());
    // The two interfaces are siblings, so a static cast cannot go from one to the other; the
    // dynamic cast finds its way through the complete object. Equality shows that both queries
    // reached one object and not two.
    EXPECT_EQ(std::dynamic_pointer_cast<IPackageInnerService>(outer), inner) << "cross-cast between the two faces";
    // The class does not implement IDeviceService, and the refusal has to come from Cast itself,
    // since As is not called. A Cast that let the mismatch through for As to report later would
    // fail this check.
    EXPECT_THROW(ServiceQuery::Of<IDeviceService>().Cast(object), System::InvalidOperationException);
}

} // namespace
