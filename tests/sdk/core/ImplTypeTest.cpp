#include "sdk/core/ImplType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ImplTypeCount;
using Quillon::BrennSDK::Services::Types::ImplTypeName;

TEST(ImplTypeTest, GetImplTypeIgnoresCaseAndFallsBackToDefault) {
    struct Case {
        std::string name;
        ImplType expected;
    };
    const std::vector<Case> cases = {
        {"wechat", ImplType::WeChat},
        {"WECHAT", ImplType::WeChat},
        {"WeChat", ImplType::WeChat},
        {"wechatweb", ImplType::WeChatWeb},
        {"wechat_web", ImplType::Default},
        {"xiaomi_OVERSEA", ImplType::Xiaomi_oversea},
        {"Xiaomi", ImplType::Xiaomi},
        {"DQWECHAT", ImplType::dqwechat},
        {"Harmony", ImplType::harmony},
        {"qq", ImplType::QQ},
        {"d4399", ImplType::D4399},
        {"account", ImplType::Account},
        {"default", ImplType::Default},
        {"", ImplType::Default},
        {"unknown-platform", ImplType::Default},
        {" wechat", ImplType::Default},
        {"wechat ", ImplType::Default},
        {"\xE5\xBE\xAE\xE4\xBF\xA1", ImplType::Default}, // non-ASCII text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name: " + c.name);
        EXPECT_EQ(ImplTypeName::GetImplType(c.name), c.expected);
    }
}

TEST(ImplTypeTest, NamesAreCaseSignificantAndNumberedInOrder) {
    EXPECT_EQ(ImplTypeCount, 72u);
    struct Case {
        ImplType type;
        int value;
        std::string name;
    };
    const std::vector<Case> cases = {
        {ImplType::Default, 0, "Default"},      {ImplType::Device, 4, "Device"},
        {ImplType::Ostrel, 5, "Ostrel"},        {ImplType::WeChat, 7, "WeChat"},
        {ImplType::Douyin, 9, "Douyin"},        {ImplType::Apple, 10, "Apple"},
        {ImplType::Vk, 20, "Vk"},               {ImplType::Xiaomi_oversea, 30, "Xiaomi_oversea"},
        {ImplType::QQ, 32, "QQ"},               {ImplType::Cmge, 40, "Cmge"},
        {ImplType::Taptap, 50, "Taptap"},       {ImplType::Soha, 60, "Soha"},
        {ImplType::Version, 68, "Version"},     {ImplType::Account, 69, "Account"},
        {ImplType::dqwechat, 70, "dqwechat"},   {ImplType::harmony, 71, "harmony"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.type), c.value);
        EXPECT_EQ(ImplTypeName::GetName(c.type), c.name);
        EXPECT_EQ(ImplTypeName::GetImplType(c.name), c.type);
    }
    EXPECT_EQ(ImplTypeName::GetName(static_cast<ImplType>(72)), "");
    EXPECT_EQ(ImplTypeName::GetName(static_cast<ImplType>(-1)), "");
}

TEST(ImplTypeTest, EveryNameFindsItsOwnValue) {
    // No name may shadow another under case folding: the first match wins.
    for (size_t i = 0; i < ImplTypeCount; ++i) {
        auto type = static_cast<ImplType>(i);
        EXPECT_EQ(ImplTypeName::GetImplType(ImplTypeName::GetName(type)), type) << i;
    }
}

} // namespace
