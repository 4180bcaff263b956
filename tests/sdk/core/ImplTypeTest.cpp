/*
 * Pins the ImplType enumeration together with the two lookups that connect it to text. GetName
 * goes from a value to its exact spelling, and GetImplType goes from text to a value while
 * ignoring case. The tests check both directions on chosen samples, then the round trip over all
 * values, and finally the whole list by position. A change to the order, spelling or number of
 * kinds fails here.
 */
#include "sdk/core/ImplType.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ImplTypeCount;
using Quillon::BrennSDK::Services::Types::ImplTypeName;

// The whole text has to match after case folding: "wechatweb" is found, but "wechat_web" isn't,
// and a leading or trailing space isn't trimmed. Unmatched text, including empty text, gives
// Default, so a caller can't tell an unknown name from a real "default" by the result alone.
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
        // Several rows expect the same value, so the trace is what tells which input failed.
        SCOPED_TRACE("name: " + c.name);
        EXPECT_EQ(ImplTypeName::GetImplType(c.name), c.expected);
    }
}

TEST(ImplTypeTest, NamesAreCaseSignificantAndNumberedInOrder) {
    // The values run from 0 to 71, which makes 72 both the count and the first value out of range.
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
        // Closes the circle for each sample: 70 gives "dqwechat", and that text gives 70 again.
        EXPECT_EQ(ImplTypeName::GetImplType(c.name), c.type);
    }
    // Values just outside both ends give an empty name. Feeding that name back into GetImplType
    // would give Default, not the original value.
    EXPECT_EQ(ImplTypeName::GetName(static_cast<ImplType>(72)), "");
    EXPECT_EQ(ImplTypeName::GetName(static_cast<ImplType>(-1)), "");
}

TEST(ImplTypeTest, EveryNameFindsItsOwnValue) {
    // No name may shadow another under case folding: the first match wins.
    for (size_t i = 0; i < ImplTypeCount; ++i) {
        // Casting the index reaches every kind only while the values are contiguous from zero.
        auto type = static_cast<ImplType>(i);
        // A failed lookup returns Default, so it shows up for each i except 0, where the fallback
        // and the right answer are the same.
        EXPECT_EQ(ImplTypeName::GetImplType(ImplTypeName::GetName(type)), type) << i;
    }
}

TEST(ImplTypeTest, EveryKindHasItsContractValueAndName) {
    // The native side and the configuration name kinds by these texts and
    // store them by value, so the whole order is contract. The position in
    // this list is the value.
    const std::vector<std::pair<ImplType, std::string>> kinds = {
        {ImplType::Default, "Default"}, {ImplType::Facebook, "Facebook"}, {ImplType::Google, "Google"},
        {ImplType::Huawei, "Huawei"}, {ImplType::Device, "Device"}, {ImplType::Ostrel, "Ostrel"},
        {ImplType::Email, "Email"}, {ImplType::WeChat, "WeChat"}, {ImplType::WeChatWeb, "WeChatWeb"},
        {ImplType::Douyin, "Douyin"}, {ImplType::Apple, "Apple"},
        {ImplType::WeChatMngAndroid, "WeChatMngAndroid"}, {ImplType::WeChatMngIos, "WeChatMngIos"},
        {ImplType::WeChatMngIosCustomer, "WeChatMngIosCustomer"}, {ImplType::DouyinMngIos, "DouyinMngIos"},
        {ImplType::DouyinMngAndroid, "DouyinMngAndroid"}, {ImplType::Appsflyer, "Appsflyer"},
        {ImplType::Adjust, "Adjust"}, {ImplType::Firebase, "Firebase"}, {ImplType::Aihelper, "Aihelper"},
        {ImplType::Vk, "Vk"}, {ImplType::PGS, "PGS"}, {ImplType::Dingtalk, "Dingtalk"},
        {ImplType::Huawei_home, "Huawei_home"}, {ImplType::Kuaikan, "Kuaikan"},
        {ImplType::Kakaotalk, "Kakaotalk"}, {ImplType::Vivo, "Vivo"}, {ImplType::Oppo, "Oppo"},
        {ImplType::Qh360, "Qh360"}, {ImplType::Xiaomi, "Xiaomi"}, {ImplType::Xiaomi_oversea, "Xiaomi_oversea"},
        {ImplType::Lenovo, "Lenovo"}, {ImplType::QQ, "QQ"}, {ImplType::Weibo, "Weibo"},
        {ImplType::Samsung, "Samsung"}, {ImplType::Samsung_kr, "Samsung_kr"}, {ImplType::Baidu, "Baidu"},
        {ImplType::Meitu, "Meitu"}, {ImplType::Uc, "Uc"}, {ImplType::Meizu, "Meizu"}, {ImplType::Cmge, "Cmge"},
        {ImplType::Cmge_union, "Cmge_union"}, {ImplType::Flexion, "Flexion"}, {ImplType::Tencent, "Tencent"},
        {ImplType::Twitter, "Twitter"}, {ImplType::Whatsapp, "Whatsapp"}, {ImplType::Thisshop, "Thisshop"},
        {ImplType::Bilibili, "Bilibili"}, {ImplType::Tanwan, "Tanwan"}, {ImplType::Nowgg, "Nowgg"},
        {ImplType::Taptap, "Taptap"}, {ImplType::Ly233, "Ly233"}, {ImplType::Bazaar, "Bazaar"},
        {ImplType::Bugly, "Bugly"}, {ImplType::Alipay, "Alipay"}, {ImplType::D4399, "D4399"},
        {ImplType::Topon, "Topon"}, {ImplType::Tradplus, "Tradplus"}, {ImplType::Onestore, "Onestore"},
        {ImplType::Toutiao, "Toutiao"}, {ImplType::Soha, "Soha"}, {ImplType::Xinrong, "Xinrong"},
        {ImplType::Migu, "Migu"}, {ImplType::Mycard, "Mycard"}, {ImplType::Honor, "Honor"},
        {ImplType::Line, "Line"}, {ImplType::Hykb, "Hykb"}, {ImplType::Moyu, "Moyu"},
        {ImplType::Version, "Version"}, {ImplType::Account, "Account"}, {ImplType::dqwechat, "dqwechat"},
        {ImplType::harmony, "harmony"},
    };
    // The loop runs over the list alone, so a kind appended to the enumeration would pass unseen
    // without this comparison. A new kind needs its row at the matching position.
    ASSERT_EQ(kinds.size(), ImplTypeCount);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const auto& [kind, name] = kinds[i];
        // If two kinds and their names traded places in the enumeration, GetName would still agree
        // with this list; the index comparison is what notices.
        EXPECT_EQ(static_cast<size_t>(kind), i) << name;
        EXPECT_EQ(ImplTypeName::GetName(kind), name) << "value " << i;
    }
}

} // namespace
