#pragma once
// Kinds of service implementation (the platform or provider behind a
// service). Names are case-significant as written ("dqwechat", "harmony");
// lookups by name ignore case. Written to JSON as integers.

#include <cstddef>
#include <optional>
#include <string_view>

namespace Quillon::BrennSDK::Services::Types {

enum class ImplType {
    Default = 0,
    Facebook = 1,
    Google = 2,
    Huawei = 3,
    Device = 4,
    Ostrel = 5,
    Email = 6,
    WeChat = 7,
    WeChatWeb = 8,
    Douyin = 9,
    Apple = 10,
    WeChatMngAndroid = 11,
    WeChatMngIos = 12,
    WeChatMngIosCustomer = 13,
    DouyinMngIos = 14,
    DouyinMngAndroid = 15,
    Appsflyer = 16,
    Adjust = 17,
    Firebase = 18,
    Aihelper = 19,
    Vk = 20,
    PGS = 21,
    Dingtalk = 22,
    Huawei_home = 23,
    Kuaikan = 24,
    Kakaotalk = 25,
    Vivo = 26,
    Oppo = 27,
    Qh360 = 28,
    Xiaomi = 29,
    Xiaomi_oversea = 30,
    Lenovo = 31,
    QQ = 32,
    Weibo = 33,
    Samsung = 34,
    Samsung_kr = 35,
    Baidu = 36,
    Meitu = 37,
    Uc = 38,
    Meizu = 39,
    Cmge = 40,
    Cmge_union = 41,
    Flexion = 42,
    Tencent = 43,
    Twitter = 44,
    Whatsapp = 45,
    Thisshop = 46,
    Bilibili = 47,
    Tanwan = 48,
    Nowgg = 49,
    Taptap = 50,
    Ly233 = 51,
    Bazaar = 52,
    Bugly = 53,
    Alipay = 54,
    D4399 = 55,
    Topon = 56,
    Tradplus = 57,
    Onestore = 58,
    Toutiao = 59,
    Soha = 60,
    Xinrong = 61,
    Migu = 62,
    Mycard = 63,
    Honor = 64,
    Line = 65,
    Hykb = 66,
    Moyu = 67,
    Version = 68,
    Account = 69,
    dqwechat = 70,
    harmony = 71,
};

constexpr size_t ImplTypeCount = 72;

class ImplTypeName {
public:
    // The first kind, in value order, whose name equals `implName` ignoring
    // (ASCII) case; Default when none does, the empty name included.
    static ImplType GetImplType(std::string_view implName);
    // As GetImplType, but nullopt when no kind matches (the registry tells
    // "default" from an unknown name).
    static std::optional<ImplType> Parse(std::string_view implName);
    // The enumerator's name as written ("Xiaomi_oversea"); "" for a value
    // outside the enumeration.
    static std::string_view GetName(ImplType type);
};

} // namespace Quillon::BrennSDK::Services::Types
