#include "sdk/core/ServiceContract.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Brenn::Base::ExportHelper::NativeProxyMethodAttribute;
using Quillon::BrennSDK::Services::PresetObject::NativeAlias;
using Quillon::BrennSDK::Services::PresetObject::OperationAlias;
using Quillon::BrennSDK::Services::PresetObject::ServiceContract;
using Quillon::BrennSDK::Services::Types::ServiceType;

TEST(ServiceContractTest, DefaultNativeNames) {
    EXPECT_EQ(NativeAlias::ForInterface("IAccountService"), "AccountService");
    EXPECT_EQ(NativeAlias::ForInterface("IUpdateServcie"), "UpdateServcie");
    EXPECT_EQ(NativeAlias::ForInterface("Listener"), "Listener");
    EXPECT_EQ(NativeAlias::ForInterface(""), "");

    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("GetBindingList"), "getBindingList");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("Bind"), "bind");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation("onLogin"), "onLogin");
    EXPECT_EQ(NativeProxyMethodAttribute::ForOperation(""), "");
}

// A contract as the interface tables declare them: one operation renamed.
constexpr std::array<OperationAlias, 3> AccountOperations = {{
    {"GetBindingList", NativeProxyMethodAttribute("getBindingList")},
    {"Bind", NativeProxyMethodAttribute("bind")},
    {"DeleteToken", NativeProxyMethodAttribute("logout")},
}};
constexpr ServiceContract AccountContract{"IAccountService", NativeAlias("AccountService"), AccountOperations};

TEST(ServiceContractTest, ContractMapsOperationsAndNativeNamesBothWays) {
    EXPECT_EQ(AccountContract.Kind(), ServiceType::AccountService);
    EXPECT_EQ(AccountContract.NativeMethodName("DeleteToken"), "logout");
    EXPECT_EQ(AccountContract.NativeMethodName("Bind"), "bind");
    EXPECT_EQ(AccountContract.NativeMethodName("Missing"), std::nullopt);
    EXPECT_EQ(AccountContract.OperationForNativeName("logout"), "DeleteToken");
    EXPECT_EQ(AccountContract.OperationForNativeName("deleteToken"), std::nullopt);

    constexpr ServiceContract misspelt{"IUpdateServcie", NativeAlias("UpdateServcie"), {}};
    EXPECT_EQ(misspelt.Kind(), std::nullopt);
}

} // namespace
