// The generated contract against the services as the native side serves
// them (ServiceListing.h) and the naming rules of the contract.

#include "sdk/core/contract/ServiceListing.h"

#include "sdk/core/NativeAlias.h"
#include "sdk/core/NativeProxyMethodAttribute.h"
#include "sdk/core/ServiceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Brenn::Base::ExportHelper::NativeProxyMethodAttribute;
using Quillon::BrennSDK::Services::PresetObject::FindServiceContract;
using Quillon::BrennSDK::Services::PresetObject::InterfaceKind;
using Quillon::BrennSDK::Services::PresetObject::NativeAlias;
using Quillon::BrennSDK::Services::PresetObject::OperationContract;
using Quillon::BrennSDK::Services::PresetObject::ResultKind;
using Quillon::BrennSDK::Services::PresetObject::ServiceContract;
using Quillon::BrennSDK::Services::PresetObject::ServiceContracts;
using Quillon::BrennSDK::Services::Types::ServiceType;
using Quillon::BrennSDK::Services::Types::ServiceTypeName;

// Reads a text listing of the services into records and holds the contract table against it, then
// checks the table's own rules: result kinds, by-reference parameters, native names, interface
// kinds, service types and obsolete marks. The helpers select contracts by kind, reduce them to
// names or fetch one by name, and the tests build on these. Most tests gather what the table holds
// into a set or map and compare it with a complete expected one, so an extra entry fails as surely
// as a lost one. Adding or renaming an operation therefore means changing the listing and the
// counts or sets that mention it.
struct ListedService {
    std::string Name;
    std::string Alias;
    // The number written in the line, kept apart from the operations actually read so that the two
    // can be compared.
    size_t Count = 0;
    std::vector<std::string> Operations;
};

// Lines as `IName ("Alias", count): Op, Op, ...`.
std::vector<ListedService> ReadListing() {
    // Records keep the order of the lines, and within a record the operations keep theirs.
    std::vector<ListedService> services;
    std::istringstream lines(ContractTestData::ServiceListing);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ListedService service;
        // For `IFoo ("Foo", 2): A, B` open is 4, aliasEnd 10 and colon 14. The alias is then the 3
        // characters from 7, the count the 1 character from 13, and the operations begin at 17.
        size_t open = line.find(" (\"");
        // Each search starts at the previous find. If that was npos, this search gives npos as
        // well, so one check after all three is enough.
        size_t aliasEnd = line.find("\", ", open);
        size_t colon = line.find("): ", aliasEnd);
        if (open == std::string::npos || aliasEnd == std::string::npos || colon == std::string::npos) {
            // A bad line is reported and skipped, so the other lines are still read and one run
            // shows every bad line.
            ADD_FAILURE() << "unreadable listing line: " << line;
            continue;
        }
        service.Name = line.substr(0, open);
        service.Alias = line.substr(open + 3, aliasEnd - open - 3);
        // std::stoul throws when the text does not start with a number, which fails the calling
        // test.
        service.Count = std::stoul(line.substr(aliasEnd + 3, colon - aliasEnd - 3));
        std::istringstream ops(line.substr(colon + 3));
        std::string op;
        // Splitting at the comma alone leaves a space in front of the second and later names, and
        // the erase takes it off. A piece made only of spaces becomes an empty name and still
        // counts, so a stray comma shows as a wrong count.
        while (std::getline(ops, op, ',')) {
            op.erase(0, op.find_first_not_of(' '));
            service.Operations.push_back(op);
        }
        services.push_back(std::move(service));
    }
    return services;
}

// The pointers lead into the table itself and nothing is copied, so the table has to outlive the
// result.
std::vector<const ServiceContract*> OfKind(InterfaceKind kind) {
    std::vector<const ServiceContract*> found;
    for (const ServiceContract& contract : ServiceContracts()) {
        if (contract.Kind == kind) found.push_back(&contract);
    }
    return found;
}

// A set drops order and repeats, so tests that compare names do not depend on the order of the
// table.
std::set<std::string> Names(const std::vector<const ServiceContract*>& contracts) {
    std::set<std::string> names;
    for (const ServiceContract* contract : contracts) names.insert(std::string(contract->InterfaceName));
    return names;
}

// Throws for an unknown name, so a test can use the result directly and a missing contract fails
// that test with the name in the message.
const ServiceContract& Contract(std::string_view name) {
    const ServiceContract* contract = FindServiceContract(name);
    if (!contract) throw std::runtime_error("no contract for " + std::string(name));
    return *contract;
}

TEST(ServiceContractTableTest, ServicesMatchTheListingLineByLine) {
    std::vector<ListedService> listing = ReadListing();
    // Asserted first, because an empty or shortened listing would otherwise pass through the loop
    // unnoticed.
    ASSERT_EQ(listing.size(), 58u);

    std::set<std::string> listed;
    for (const ListedService& service : listing) {
        listed.insert(service.Name);
        SCOPED_TRACE(service.Name);
        // Checks the listing against itself before it is used to judge the contract; a name lost
        // from the line is then not blamed on the table.
        ASSERT_EQ(service.Operations.size(), service.Count) << "the listing line itself";
        const ServiceContract* contract = FindServiceContract(service.Name);
        ASSERT_NE(contract, nullptr);
        EXPECT_EQ(contract->Kind, InterfaceKind::Service);
        // The alias is optional and is dereferenced below, so the test stops here if it is absent.
        ASSERT_TRUE(contract->Alias.has_value());
        EXPECT_EQ(contract->Alias->Alias, service.Alias);
        // The alias has to agree with the listing and also with the rule that derives it from the
        // interface name.
        EXPECT_EQ(contract->Alias->Alias, NativeAlias::ForInterface(service.Name));
        std::vector<std::string> operations;
        for (const OperationContract& op : contract->Operations) operations.push_back(std::string(op.Operation));
        // Compared as vectors, so the order of the operations and any repeat count too.
        EXPECT_EQ(operations, service.Operations);
    }
    // The loop goes from the listing to the table; this is the other direction and catches a
    // service that the listing lacks.
    EXPECT_EQ(Names(OfKind(InterfaceKind::Service)), listed) << "no service beyond the listing";
}

// Counts the operations of the services alone; listeners and internal interfaces are left out.
TEST(ServiceContractTableTest, OperationCountsAndResultKinds) {
    std::map<ResultKind, int> kinds;
    int operations = 0;
    std::set<std::string> actions;
    for (const ServiceContract* contract : OfKind(InterfaceKind::Service)) {
        for (const OperationContract& op : contract->Operations) {
            ++operations;
            // The map starts a kind it has not met at zero, so counting needs no setup.
            ++kinds[op.Result];
            if (op.Result == ResultKind::Action) actions.insert(std::string(contract->InterfaceName) + "." + std::string(op.Operation));
            // Both sides are booleans, so each of these two lines works in both directions: the
            // result type is empty exactly for None and begins with "IAwaitable<" exactly for
            // Awaitable.
            EXPECT_EQ(op.ResultType.empty(), op.Result == ResultKind::None) << op.Operation;
            EXPECT_EQ(op.ResultType.starts_with("IAwaitable<"), op.Result == ResultKind::Awaitable) << op.Operation;
        }
    }
    // The four kinds below add up to this total: 176 + 108 + 111 + 4 = 399. A new operation
    // changes the total and one of the kinds.
    EXPECT_EQ(operations, 399);
    EXPECT_EQ(kinds[ResultKind::None], 176);
    EXPECT_EQ(kinds[ResultKind::Awaitable], 108);
    EXPECT_EQ(kinds[ResultKind::Value], 111);
    EXPECT_EQ(kinds[ResultKind::Action], 4);
    // Operations that return an action are few enough to be named, so one that moves into this
    // kind shows by name and not just by number.
    EXPECT_EQ(actions, (std::set<std::string>{"IAdService.RegisterStatusListener", "IAdService.RegisterListenerGroup",
                                              "IAdService.RegisterConsentListener",
                                              "ILoginService.RegisterUserStateListener"}));
}

// A by-reference parameter is either a listener interface with a contract of its own or a type
// that begins with "Action". Each one is written as interface, operation and parameter name, so
// renaming a parameter fails here as well.
TEST(ServiceContractTableTest, ByReferenceParametersAreTheListenersAndCallables) {
    const std::set<std::string> expected = {
        "IAccountService.RegisterAccountEventListener(listener)", "IAdService.RegisterStatusListener(listener)",
        "IAdService.RegisterListenerGroup(listener)", "IAdService.RegisterConsentListener(reselectConsent)",
        "IAssetPackService.Fetch(updateAction)", "IPelloqChannelService.PelloqShare(shareCallback)",
        "IPelloqChannelService.AddCustomerListener(unReadMessageCall)", "IPelloqChannelService.BindAccount(action1)",
        "ICrashService.RegisterCrashEvent(action)", "ICustomerService.RegisterUnreadCountListener(listener)",
        "IDeepLinkService.RegisterListener(listener)", "IDeviceService.SetMemoryWarningMonitor(warningMonitor)",
        "IDeviceService.RequestPermission(callback)", "IDeviceService.GetAaid(callback)",
        "IDeviceService.GetOaid(callback)", "IDeviceService.ShowAuthorizeIDFAView(listener)",
        "IGoogleAchievementService.ShowAchievements(listener)", "ILoginService.RegisterUserStateListener(listener)",
        "INetService.Download(onProcess)", "INotifyService.Observe(action)",
        "IPayService.RegisterAutoConsumeListener(listener)", "IPayService.RegisterDiscountListener(listener)",
        "IPushService.RegisterPushListener(pushListener)", "ISplashService.SetGameStartCallback(startCallback)",
        "ISplashService.SetSplashEndCallback(gameAction)", "IUDPService.RegisterGlobalUDPListener(completion)",
        "IUtilityService.CopyFileTo(completion)", "IUtilityService.GotoURL(completion)",
        "IUtilityService.GotoAppSettingsView(callback)", "IWebViewService.LoadData(listener)",
    };
    // A set silently drops a repeated entry, so the size guards the list above against a
    // duplicate.
    ASSERT_EQ(expected.size(), 30u);
    std::set<std::string> found;
    std::set<std::string> interfaceTypes;
    for (const ServiceContract* contract : OfKind(InterfaceKind::Service)) {
        for (const OperationContract& op : contract->Operations) {
            for (const auto& parameter : op.Parameters) {
                if (!parameter.ByReference) continue;
                found.insert(std::string(contract->InterfaceName) + "." + std::string(op.Operation) + "(" +
                             std::string(parameter.Name) + ")");
                // A type that has a contract is one of the listener interfaces; action types have
                // none and are left out of this set.
                if (FindServiceContract(parameter.Type)) interfaceTypes.insert(std::string(parameter.Type));
                EXPECT_TRUE(FindServiceContract(parameter.Type) || parameter.Type.starts_with("Action"))
                    << "a by-reference parameter is a listener or an action: " << parameter.Type;
            }
        }
    }
    EXPECT_EQ(found, expected);
    // These are the same four names that form the Listener kind, so each listener interface is
    // actually taken by some service operation.
    EXPECT_EQ(interfaceTypes, (std::set<std::string>{"IAccountEventListener", "IUserStateListener", "IPushListener",
                                                     "IWebViewListener"}));
}

// The rule lowers the first letter of the operation name, as in ShowHomePage and showHomePage.
// Each operation is compared with its exception if it has one and with the rule otherwise.
TEST(ServiceContractTableTest, NativeMethodNamesFollowTheRuleBarTheExceptions) {
    // Operation -> the native name, for those that leave the lower-case-first rule.
    const std::map<std::string, std::string> exceptions = {
        {"IDeviceService.CheckIOSPermissionGranted", "checkiOSPermissionGranted"},
        {"IWechatShareService.OnShareAppMessage", "shareAppMessage"},
        {"IProtocolService.ShowThirdPartyCheckList", "ShowThirdPartyCheckList"},
        {"IProtocolService.ShowPersonalCheckList", "ShowPersonalCheckList"},
        {"IUDPService.RegisterGlobalUDPListener", "RegisterGlobalUDPListener"},
        {"IUDPService.CreateUDPClient", "CreateUDPClient"},
        {"IUDPService.Connect", "Connect"},
        {"IUDPService.SendMessage", "SendMessage"},
        {"IUDPService.Close", "Close"},
    };
    // Without a native name of their own: the native side uses the operation name.
    const std::set<std::string> bare = {"IProtocolService.ShowThirdPartyCheckList", "IProtocolService.ShowPersonalCheckList",
                                        "IUDPService.RegisterGlobalUDPListener", "IUDPService.CreateUDPClient",
                                        "IUDPService.Connect", "IUDPService.SendMessage", "IUDPService.Close"};
    std::set<std::string> departing;
    std::set<std::string> withoutAlias;
    for (const ServiceContract* contract : OfKind(InterfaceKind::Service)) {
        for (const OperationContract& op : contract->Operations) {
            std::string key = std::string(contract->InterfaceName) + "." + std::string(op.Operation);
            // A missing native name becomes "?", which no rule or exception gives, so it fails the
            // comparison and also lands among the departing names.
            std::string native(contract->NativeMethodName(op.Operation).value_or("?"));
            if (native != NativeProxyMethodAttribute::ForOperation(op.Operation)) departing.insert(key);
            // Without a Method entry of its own an operation keeps its name unchanged on the
            // native side, upper-case first letter included.
            if (!op.Method) withoutAlias.insert(key);
            auto exception = exceptions.find(key);
            EXPECT_EQ(native, exception != exceptions.end() ? exception->second
                                                             : NativeProxyMethodAttribute::ForOperation(op.Operation))
                << key;
        }
    }
    std::set<std::string> exceptionKeys;
    for (const auto& [key, native] : exceptions) exceptionKeys.insert(key);
    // The loop would accept an exception whose key matches no operation; comparing the sets does
    // not.
    EXPECT_EQ(departing, exceptionKeys) << "exactly these leave the rule";
    // Seven of the nine exceptions lack a Method. The other two, CheckIOSPermissionGranted and
    // OnShareAppMessage, depart from the rule through a native name given to them.
    EXPECT_EQ(withoutAlias, bare);

    // Two operations share "shareAppMessage"; the native name calls the first.
    const ServiceContract& share = Contract("IWechatShareService");
    EXPECT_EQ(share.NativeMethodName("ShareAppMessage"), "shareAppMessage");
    // The way back is not the inverse here: ShareAppMessage becomes "shareAppMessage", and that
    // leads to OnShareAppMessage. Reordering the two operations in the table would change which
    // one is called.
    EXPECT_EQ(share.OperationForNativeName("shareAppMessage"), "OnShareAppMessage");
    EXPECT_EQ(Contract("IUDPService").OperationForNativeName("Connect"), "Connect");
    // The lookup is case-sensitive, so the lowered form of a name that has no alias finds nothing.
    EXPECT_EQ(Contract("IUDPService").OperationForNativeName("connect"), std::nullopt);
}

// Two of the eight operations keep their upper-case first letter, so a native name cannot be
// worked out from the service alone.
TEST(ServiceContractTableTest, ProtocolServiceMixesBothNamings) {
    const ServiceContract& protocol = Contract("IProtocolService");
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"ShowHomePage", "showHomePage"},
        {"ShowUserAgreement", "showUserAgreement"},
        {"ShowPrivacyPolicy", "showPrivacyPolicy"},
        {"ShowOpenBidding", "showOpenBidding"},
        {"ShowAgeConfirm", "showAgeConfirm"},
        {"ShowThirdPartyCheckList", "ShowThirdPartyCheckList"},
        {"ShowPersonalCheckList", "ShowPersonalCheckList"},
        {"ShowPersonalized", "showPersonalized"},
    };
    // The loop looks operations up by name and would not notice an extra one; the equal size
    // closes that gap.
    ASSERT_EQ(protocol.Operations.size(), rows.size());
    for (const auto& [op, native] : rows) EXPECT_EQ(protocol.NativeMethodName(op), native) << op;
}

// Listener operations mostly begin with a small letter, but OnAccountEvent does not, so the names
// are passed through as written and no rule is applied.
TEST(ServiceContractTableTest, ListenersAreCalledBackByTheirOwnNames) {
    EXPECT_EQ(Names(OfKind(InterfaceKind::Listener)),
              (std::set<std::string>{"IAccountEventListener", "IUserStateListener", "IPushListener", "IWebViewListener"}));
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"IAccountEventListener", {"OnAccountEvent"}},
        {"IUserStateListener", {"onLogin", "onLogout"}},
        {"IPushListener", {"onConnect", "onDisconnect", "onRespond"}},
        {"IWebViewListener", {"loadFinish", "onClickLink", "onJsMessage"}},
    };
    for (const auto& [name, operations] : rows) {
        const ServiceContract& listener = Contract(name);
        EXPECT_FALSE(listener.Alias.has_value()) << name;
        // Asserted before the loop, which indexes both lists with the same i.
        ASSERT_EQ(listener.Operations.size(), operations.size()) << name;
        for (size_t i = 0; i < operations.size(); ++i) {
            EXPECT_EQ(listener.Operations[i].Operation, operations[i]);
            EXPECT_FALSE(listener.Operations[i].Method.has_value());
            // A listener has neither an alias nor a Method, yet its operations do have a native
            // name: their own. The lookup gives the same name in both directions.
            EXPECT_EQ(listener.NativeMethodName(operations[i]), operations[i]);
            EXPECT_EQ(listener.OperationForNativeName(operations[i]), operations[i]);
        }
    }
}

// Internal interfaces have no alias, and their operations have no Method and no native name, so no
// call can be addressed to them by name.
TEST(ServiceContractTableTest, InternalInterfacesAreNeverBridged) {
    EXPECT_EQ(Names(OfKind(InterfaceKind::Internal)),
              (std::set<std::string>{"IAntiAddiction", "IGatewayInnerService", "ILogService", "ILoginStatusManager",
                                     "INetworkListener", "IPackageInnerService", "IPlatformPayService",
                                     "IThirdPartLoginService", "IUcenterLoginService", "IUcenterSocialLoginService"}));
    for (const ServiceContract* contract : OfKind(InterfaceKind::Internal)) {
        EXPECT_FALSE(contract->Alias.has_value()) << contract->InterfaceName;
        // Internal interfaces have a namespace of their own, while services and listeners share
        // the public one, as the last two checks show.
        EXPECT_TRUE(contract->FullName.starts_with("Quillon.BrennSDK.Native.Server.Svinner.")) << contract->FullName;
        for (const OperationContract& op : contract->Operations) {
            EXPECT_FALSE(op.Method.has_value()) << op.Operation;
            // Null, and not the operation's own name that a listener gives in the same situation;
            // the interface kind makes the difference.
            EXPECT_EQ(contract->NativeMethodName(op.Operation), std::nullopt) << op.Operation;
        }
    }
    // The base is recorded by its short interface name, the form that the lookup by name takes.
    EXPECT_EQ(Contract("IUcenterSocialLoginService").Base, "IUcenterLoginService");
    EXPECT_EQ(Contract("IAccountService").FullName, "Quillon.BrennSDK.Services.IAccountService");
    EXPECT_EQ(Contract("IPushListener").FullName, "Quillon.BrennSDK.Services.IPushListener");
}

// The type is found by dropping the leading I, so ILoginService gives LoginService. The kind of
// interface does not matter: ILogService is internal and still has one.
TEST(ServiceContractTableTest, ServiceKindsFollowTheInterfaceNames) {
    // IUpdateServcie, spelled that way, has no service type, and UpdateService appears below among
    // the types without an interface. The other two null rows are an internal interface and a
    // listener.
    const std::vector<std::pair<std::string, std::optional<ServiceType>>> rows = {
        {"ILoginService", ServiceType::LoginService},
        {"IMarloMonitor", ServiceType::MarloMonitor},
        {"ILogService", ServiceType::LogService},
        {"IDeviceService", ServiceType::DeviceService},
        {"IAppsFlyer", ServiceType::AppsFlyer},
        {"IWwise", ServiceType::Wwise},
        {"IUpdateServcie", std::nullopt},
        {"IGatewayInnerService", std::nullopt},
        {"IAccountEventListener", std::nullopt},
    };
    for (const auto& [name, kind] : rows) EXPECT_EQ(Contract(name).Type(), kind) << name;

    std::set<ServiceType> served;
    // Goes over the whole table and not just the services, since an internal interface can carry a
    // type too.
    for (const ServiceContract& contract : ServiceContracts()) {
        if (auto kind = contract.Type()) served.insert(*kind);
    }
    for (ServiceType kind : {ServiceType::MarloShareService, ServiceType::GoogleAnalyticsService,
                             ServiceType::AdMiniGameService, ServiceType::MsaMdidService,
                             ServiceType::NetworkDiagnosisService, ServiceType::UpdateService,
                             ServiceType::WechatCustomerPayService}) {
        // These types exist in the enumeration, but no interface leads to them. One that gains an
        // interface has to be taken off the list.
        EXPECT_FALSE(served.contains(kind)) << ServiceTypeName::GetName(kind) << " has no interface";
    }
}

// Compares the texts as well as the places, so a changed wording fails the test too.
TEST(ServiceContractTableTest, ObsoleteMarksAreExactlyTheContracts) {
    const std::string adManager = "The interface is obsolete. Use IAdService instead.";
    const std::string pay = "The function is obsolete. Use PayAfterCheckUnconsumedOrder instead.";
    std::map<std::string, std::string> expected = {
        {"IAdjustMonitor.TrackEvent", "Use TrackEvent2 instead."},
        {"IAdjustMonitor.TrackPurchase", "Use TrackPurchase2 instead."},
        {"IPayService.Pay", pay},
        {"IPayService.CheckUnconsumedOrder", pay},
        {"IPayService.ConsumeOrder", pay},
    };
    // One entry for each operation of the interface, taken from the contract, because the whole
    // interface is obsolete and its operations repeat the mark. A new operation there needs the
    // same text.
    for (const OperationContract& op : Contract("IAdManagerService").Operations) {
        expected["IAdManagerService." + std::string(op.Operation)] = adManager;
    }
    std::map<std::string, std::string> found;
    for (const ServiceContract& contract : ServiceContracts()) {
        for (const OperationContract& op : contract.Operations) {
            // An empty text means that the operation is not obsolete.
            if (!op.Obsolete.empty()) {
                found[std::string(contract.InterfaceName) + "." + std::string(op.Operation)] = std::string(op.Obsolete);
            }
        }
        if (!contract.Obsolete.empty()) {
            // Holds for any marked interface but passes if none is marked; the last check of the
            // test requires the mark itself.
            EXPECT_EQ(contract.InterfaceName, "IAdManagerService");
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Contract("IAdManagerService").Obsolete, adManager);
}

// Samples the spelling of types: plain numbers, nested generics and an empty parameter list.
TEST(ServiceContractTableTest, ParameterTypesAndNamesAsTheContractWritesThem) {
    const OperationContract* position = Contract("IWwise").FindOperation("SetPosition");
    ASSERT_NE(position, nullptr);
    std::vector<std::string> types;
    for (const auto& parameter : position->Parameters) types.push_back(std::string(parameter.Type));
    // Ten parameters in call order: one int, three doubles and six floats. A swap of double and
    // float would not change the count, so the types are compared one by one.
    EXPECT_EQ(types, (std::vector<std::string>{"int", "double", "double", "double", "float", "float", "float", "float",
                                               "float", "float"}));

    const OperationContract* download = Contract("INetService").FindOperation("Download");
    ASSERT_NE(download, nullptr);
    // Asserted because the next lines index the second parameter.
    ASSERT_EQ(download->Parameters.size(), 2u);
    EXPECT_EQ(download->Parameters[1].Name, "onProcess");
    // Nested generic types are written without spaces, here and in the result type below, so a
    // comparison by text has to use exactly this form.
    EXPECT_EQ(download->Parameters[1].Type, "Action<Func<DownloadProgress>>");
    EXPECT_EQ(download->ResultType, "IAwaitable<Try<CrossBool,DownloadError>>");
    EXPECT_TRUE(Contract("IAccountService").FindOperation("GetBindingList")->Parameters.empty());
}

} // namespace
