/*
 * Converts between implementation kinds and their names through one table whose positions are the
 * enumerator values. A new kind therefore needs its enumerator, its name at the same position and
 * a larger ImplTypeCount together.
 */
#include "sdk/core/ImplType.h"

#include "sdk/core/AsciiText.h"

#include <array>

namespace Quillon::BrennSDK::Services::Types {

namespace {

// Indexed by value.
constexpr std::array<std::string_view, ImplTypeCount> Names = {
    "Default", "Facebook", "Google", "Huawei", "Device", "Ostrel", "Email", "WeChat", "WeChatWeb", "Douyin",
    "Apple", "WeChatMngAndroid", "WeChatMngIos", "WeChatMngIosCustomer", "DouyinMngIos", "DouyinMngAndroid",
    "Appsflyer", "Adjust", "Firebase", "Aihelper", "Vk", "PGS", "Dingtalk", "Huawei_home", "Kuaikan", "Kakaotalk",
    "Vivo", "Oppo", "Qh360", "Xiaomi", "Xiaomi_oversea", "Lenovo", "QQ", "Weibo", "Samsung", "Samsung_kr", "Baidu",
    "Meitu", "Uc", "Meizu", "Cmge", "Cmge_union", "Flexion", "Tencent", "Twitter", "Whatsapp", "Thisshop",
    "Bilibili", "Tanwan", "Nowgg", "Taptap", "Ly233", "Bazaar", "Bugly", "Alipay", "D4399", "Topon", "Tradplus",
    "Onestore", "Toutiao", "Soha", "Xinrong", "Migu", "Mycard", "Honor", "Line", "Hykb", "Moyu", "Version",
    "Account", "dqwechat", "harmony",
};

} // namespace

// "huawei" gives Huawei (3); "default" and an unknown name both give Default, so use Parse to tell
// them apart.
ImplType ImplTypeName::GetImplType(std::string_view implName) { return Parse(implName).value_or(ImplType::Default); }

std::optional<ImplType> ImplTypeName::Parse(std::string_view implName) {
    // A linear scan; the matching index is itself the value, as with "google" at index 2.
    for (size_t i = 0; i < Names.size(); ++i) {
        if (Detail::EqualsIgnoreAsciiCase(Names[i], implName)) return static_cast<ImplType>(i);
    }
    return std::nullopt;
}

std::string_view ImplTypeName::GetName(ImplType type) {
    // A negative value wraps to a huge index here, so the single upper-bound check below rejects
    // it too.
    auto index = static_cast<size_t>(type);
    return index < Names.size() ? Names[index] : std::string_view();
}

} // namespace Quillon::BrennSDK::Services::Types
