/*
 * Checks the tables that describe service interfaces and how their operations map to native method
 * names. Default names come from simple spelling rules, while a contract looks names up in its own
 * operation list, in both directions. An operation without a native name is called by its own,
 * unless the interface has no native alias at all.
 */
#include "sdk/core/ServiceContract.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Brenn::Base::ExportHelper::NativeProxyMethodAttribute;
using Quillon::BrennSDK::Services::PresetObject::NativeAlias;
using Quillon::BrennSDK::Services::PresetObject::InterfaceKind;
using Quillon::BrennSDK::Services::PresetObject::OperationContract;
using Quillon::BrennSDK::Services::PresetObject::ResultKind;
using Quillon::BrennSDK::Services::PresetObject::ServiceContract;
using Quillon::BrennSDK::Services::Types::ServiceType;

TEST(ServiceContractTest, DefaultNativeNames) {
    // The rule drops a leading "I" and keeps the rest as spelt, mistakes included. "Listener" has
    // no such prefix and stays whole.
    EXPECT_EQ(NativeAlias::ForInterface("IAccountService"), "AccountService");
    EXPECT_EQ(NativeAlias::ForInterface("IUpdateServcie"), "UpdateServcie");
    EXPECT_EQ(NativeAlias::ForInterface("Listener"), "Listener");
    EXPECT_EQ(NativeAlias::ForInterface(""), "");

    // Only the first letter is lowered: "GetBindingList" becomes "getBindingList". A name that
    // starts in lower case and an empty one come back unchanged.
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("GetBindingList"), "getBindingList");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("Bind"), "bind");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("onLogin"), "onLogin");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation(""), "");
}

// A contract as the generated tables declare them: one operation renamed,
// one called by its own name.
constexpr std::array<OperationContract, 4> AccountOperations = {{
    {"GetBindingList", NativeProxyMethodAttribute("getBindingList"), ResultKind::Awaitable, "IAwaitable<List<string>>", {}, ""},
    {"Bind", NativeProxyMethodAttribute("bind"), ResultKind::Awaitable, "IAwaitable<CrossVoid>", {}, ""},
    {"DeleteToken", NativeProxyMethodAttribute("logout"), ResultKind::None, "", {}, ""},
    {"Connect", std::nullopt, ResultKind::None, "", {}, ""},
}};
// The operation array has static storage, so this constant may refer to its elements.
constexpr ServiceContract AccountContract{
    "IAccountService", "Quillon.BrennSDK.Services.IAccountService", InterfaceKind::Service,
    NativeAlias("AccountService"), "", "", AccountOperations};

TEST(ServiceContractTest, ContractMapsOperationsAndNativeNamesBothWays) {
    EXPECT_EQ(AccountContract.Type(), ServiceType::AccountService);
    EXPECT_EQ(AccountContract.NativeMethodName("DeleteToken"), "logout");
    EXPECT_EQ(AccountContract.NativeMethodName("Bind"), "bind");
    EXPECT_EQ(AccountContract.NativeMethodName("Connect"), "Connect") << "no native name: called by its own";
    // An operation that is not listed gives no value, unlike Connect, which is listed without a
    // native name and answers with its own.
    EXPECT_EQ(AccountContract.NativeMethodName("Missing"), std::nullopt);
    EXPECT_EQ(AccountContract.OperationForNativeName("logout"), "DeleteToken");
    // "deleteToken" would be the default name, but the contract names "logout" and lookup does not
    // fall back to the spelling rule.
    EXPECT_EQ(AccountContract.OperationForNativeName("deleteToken"), std::nullopt);
    EXPECT_EQ(AccountContract.OperationForNativeName("Connect"), "Connect");

    constexpr ServiceContract misspelt{"IUpdateServcie", "", InterfaceKind::Service, NativeAlias("UpdateServcie"), "", "", {}};
    // The kind is found by the interface's name, so the misspelt one has none and Type() must be
    // checked before use.
    EXPECT_EQ(misspelt.Type(), std::nullopt);

    // An internal interface is never bridged: no native names at all.
    constexpr ServiceContract inner{"IGatewayInnerService", "", InterfaceKind::Internal, std::nullopt, "", "",
                                    std::span<const OperationContract>(AccountOperations).subspan(3)};
    // subspan(3) leaves just Connect, which the account contract above does resolve. The missing
    // answer here therefore comes from the interface being internal and without alias, not from
    // the list.
    EXPECT_EQ(inner.NativeMethodName("Connect"), std::nullopt);
    EXPECT_EQ(inner.OperationForNativeName("Connect"), std::nullopt);
}

} // namespace
