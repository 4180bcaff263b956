// JSON forms of the SDK's records: member names (the odd ones above all),
// defaults, inheritance and lenient reading.

#include "kiln/base/Json.h"
#include "sdk/core/records/AdConfig.h"
#include "sdk/core/records/AddictionResult.h"
#include "sdk/core/records/BrennPackStates.h"
#include "sdk/core/records/ChannelLoginResponseInfo.h"
#include "sdk/core/records/ClientProduct.h"
#include "sdk/core/records/CustomerInfo.h"
#include "sdk/core/records/DownloadInfo.h"
#include "sdk/core/records/GatewayRequestInfo.h"
#include "sdk/core/records/GatewayRespondInfo.h"
#include "sdk/core/records/HttpRequestInfo.h"
#include "sdk/core/records/LocalNotification.h"
#include "sdk/core/records/NativeProductInfo.h"
#include "sdk/core/records/PlatformOrderInfo.h"
#include "sdk/core/records/PreEventData.h"
#include "sdk/core/records/PurchaseStatus.h"
#include "sdk/core/records/Role.h"
#include "sdk/core/records/ShowShareImageMenu.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/records/UnregisterUserInfo.h"
#include "sdk/core/records/UserInfoData.h"
#include "sdk/core/records/UserRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using System::Json::ordered_json;
using namespace Quillon::BrennSDK::Services;
using namespace Quillon::BrennSDK::Native::Server::Svinner;
using Quillon::BrennSDK::Services::Types::ImplType;

// Serializes a default-constructed T and collects its keys. This works only because members
// without a value are still written, as null. An ordered_json keeps insertion order, so comparing
// the result with a vector checks the order of the members as well as their spelling.
template <class T>
std::vector<std::string> MemberNames() {
    std::vector<std::string> names;
    ordered_json json = System::Json::ToJson(T{});
    for (const auto& [key, value] : json.items()) names.push_back(key);
    return names;
}

// The input holds decoys named after the C++ fields: "IsBindIDCard":false and "PhoneNum":"wrong".
// The values must come from "is_extra_bonus" and "phone" instead, so a reader that fell back on
// field names would give false and "wrong" here.
TEST(RecordJsonTest, RenamedMembersAreReadFromTheirOwnNames) {
    auto data = System::Json::Parse<UserInfoData>(
        R"({"is_extra_bonus":true,"phone":"13800000000","IsBindIDCard":false,"PhoneNum":"wrong",
            "social_type_list":["wechat","qq"],"mail_info_list":[{"mail":"a@b.c","mail_type":2}],"password_set":true})");
    EXPECT_TRUE(data.IsBindIDCard);
    EXPECT_EQ(data.PhoneNum, "13800000000");
    EXPECT_TRUE(data.IsSetPassword);
    ASSERT_TRUE(data.SocialBindList.has_value());
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(*data.SocialBindList, (std::vector<std::string>{"wechat", "qq"}));
    ASSERT_TRUE(data.MailList.has_value());
    // ASSERT, because the next lines index element 0 and must not run on an empty list.
    ASSERT_EQ(data.MailList->size(), 1u);
    EXPECT_EQ((*data.MailList)[0].Mail, "a@b.c");
    EXPECT_EQ((*data.MailList)[0].MailType, 2);

    EXPECT_EQ(System::Json::Parse<DownloadInfo>(R"({"savePath":"/tmp/a.zip"})").FilePath, "/tmp/a.zip");
    EXPECT_EQ(System::Json::Parse<LocalNotification>(R"({"identifier":12})").Id, 12);
    EXPECT_TRUE(System::Json::Parse<GatewayRequestInfo>(R"({"isOneWay":true})").OneWay);
    // Matching is case-sensitive: only "Name" counts, and the later "name" does not overwrite it.
    EXPECT_EQ(System::Json::Parse<BrennPackState>(R"({"Name":"level1","name":"x"})").Name, "level1");
    auto pre = System::Json::Parse<PreEventData>(R"({"_currency_type":"CNY","_pay_amount":6.5})");
    EXPECT_EQ(pre.CurrencyType, "CNY");
    EXPECT_DOUBLE_EQ(pre.PayAmount, 6.5);
}

// These lists mix camelCase, snake_case, a leading capital and leading underscores, so no single
// naming rule produces them. Renaming or reordering a member in a record has to show up here as a
// failure.
TEST(RecordJsonTest, MemberNamesAreWrittenExactly) {
    EXPECT_EQ(MemberNames<UserInfo>(),
              (std::vector<std::string>{"isTourist", "serviceProvider", "token", "uid", "isPlayable", "userType",
                                        "online_time", "away_time", "serverTime", "age", "channelName",
                                        "isTransfer"}));
    EXPECT_EQ(MemberNames<BrennPackState>(),
              (std::vector<std::string>{"bytesDownloaded", "errorCode", "Name", "status", "totalBytesToDownload",
                                        "transferProgressPercentage"}));
    EXPECT_EQ(MemberNames<NativeProductInfo>(),
              (std::vector<std::string>{"productId", "productName", "productType", "pay_id", "amount", "currency",
                                        "remote_amount", "remote_currency", "remotePrice"}));
    EXPECT_EQ(MemberNames<PurchaseStatus>(),
              (std::vector<std::string>{"autoRenewing", "expirationDate", "purchaseTime", "status"}))
        << "the status constants are not members";
    EXPECT_EQ(MemberNames<PreEventData>(), (std::vector<std::string>{"_currency_type", "_pay_amount"}));
}

// Every field gets a value other than false, zero or empty, so a member lost on the way out or
// back cannot pass by matching its default.
TEST(RecordJsonTest, ThreeLevelUserRoundTripsEveryMember) {
    UCenterUserPlusInfo user{};
    user.IsTourist = true;
    user.ServiceProvider = "wechat";
    user.Token = "tok";
    user.UID = "10086";
    user.IsPlayable = true;
    user.UserType = 2;
    user.OnlineTime = 3600;
    user.AwayTime = 60;
    // Too large for 32 bits, so the round trip also shows that the number is not narrowed.
    user.ServerTime = 1767225600000;
    user.Age = 19;
    user.ChannelName = "mini";
    user.IsTransfer = 1;
    user.RefreshToken = "refresh";
    user.NewUserTag = true;
    // A text that happens to be JSON. It has to come back as the same string, with its quotes
    // escaped on the way, and not as a nested object.
    user.Attach = R"({"k":"v"})";
    user.FirstLoginTag = true;
    user.TavrenUserIdentity = "identity";

    ordered_json json = System::Json::ToJson(user);
    // UserInfo writes 12 members, the middle level adds 3 and the last level 2, which makes 17.
    EXPECT_EQ(json.size(), 17u);
    EXPECT_EQ(json["online_time"], 3600);
    EXPECT_EQ(json["away_time"], 60);
    EXPECT_EQ(json["refreshToken"], "refresh");
    EXPECT_EQ(json["tavrenUserIdentity"], "identity");

    auto back = System::Json::FromJson<UCenterUserPlusInfo>(json);
    // Comparing the two JSON forms covers all 17 members at once. The checks after it look at the
    // fields themselves.
    EXPECT_EQ(System::Json::ToJson(back), json);
    EXPECT_EQ(back.UID, "10086");
    EXPECT_EQ(back.ServerTime, 1767225600000);
    EXPECT_EQ(back.Attach, R"({"k":"v"})");
    EXPECT_TRUE(back.FirstLoginTag);

    // The middle level alone carries UserInfo's members and its own three.
    auto middle = System::Json::FromJson<UCenterUserInfo>(json);
    EXPECT_EQ(middle.UID, "10086");
    EXPECT_EQ(middle.RefreshToken, "refresh");
    // The input has 17 members but only 12 + 3 = 15 are written back: the two that belong to the
    // last level are unknown to this type and are skipped.
    EXPECT_EQ(System::Json::ToJson(middle).size(), 15u);
}

// Pins down which texts start as "" and which start with no value. The two differ in the JSON,
// where the first is written as "" and the second as null, so swapping them changes what a
// receiver sees.
TEST(RecordJsonTest, ConstructionDefaults) {
    AdConfig ad;
    EXPECT_EQ(ad.Age, "Auto");
    EXPECT_EQ(ad.Consent, "Auto");
    EXPECT_EQ(ad.Group, "NoGroup");
    EXPECT_EQ(ad.MaxShowCount, 0);

    CustomerInfo customer;
    ordered_json customerJson = System::Json::ToJson(customer);
    for (const auto& [key, value] : customerJson.items()) EXPECT_EQ(value, "") << key;
    // The loop above would pass on an empty object, so the count makes sure that it really looked
    // at 11 members.
    EXPECT_EQ(customerJson.size(), 11u);

    HttpRequestInfo http;
    EXPECT_EQ(http.Body, "");
    EXPECT_EQ(http.Method, "POST");
    // Present but empty, unlike the header of GatewayRespondInfo below, which has no value at all.
    ASSERT_TRUE(http.Header.has_value());
    EXPECT_TRUE(http.Header->empty());
    EXPECT_FALSE(http.Url.has_value());

    GatewayRequestInfo request;
    ASSERT_TRUE(request.Header.has_value());
    EXPECT_FALSE(request.Body.has_value());
    EXPECT_FALSE(request.ServicePath.has_value());
    EXPECT_FALSE(request.OneWay);
    EXPECT_FALSE(GatewayRespondInfo().Header.has_value());

    Role role;
    EXPECT_EQ(role.RoleLevel, "");
    EXPECT_EQ(role.RoleVipLevel, "");
    EXPECT_EQ(role.ShowId, "");
    // Only some of Role's texts start as "": RoleId stays absent until it is set.
    EXPECT_FALSE(role.RoleId.has_value());

    // ChannelName belongs to UserInfo, so its default has to survive two levels of derivation.
    EXPECT_EQ(UCenterUserPlusInfo().ChannelName, "");
    EXPECT_EQ(PurchaseStatus::StatusNone, -1);
    EXPECT_EQ(PurchaseStatus::StatusExpired, 2);
}

TEST(RecordJsonTest, ReadingIsLenient) {
    // Unknown members are skipped; absent ones keep the defaults; null keeps a
    // value field's default and clears a text.
    auto ad = System::Json::Parse<AdConfig>(R"({"group":"Group2","maxShowCount":null,"age":null,"future":[1]})");
    EXPECT_EQ(ad.Group, "Group2");
    EXPECT_EQ(ad.MaxShowCount, 0);
    // The default here is "Auto", so an absent value proves that the null was applied. "consent"
    // is missing from the input and keeps its "Auto".
    EXPECT_FALSE(ad.Age.has_value());
    EXPECT_EQ(ad.Consent, "Auto");

    // An optional flag has three states, and a missing member must not turn into false. The
    // comparison below holds only when a value is present and is false.
    auto menu = System::Json::Parse<ShowShareImageMenu>(R"({"path":"p"})");
    EXPECT_FALSE(menu.NeedShowEntrance.has_value());
    EXPECT_EQ(System::Json::Parse<ShowShareImageMenu>(R"({"needShowEntrance":false})").NeedShowEntrance, false);

    // A member of the wrong type is a FormatException naming it.
    try {
        // The number 12 is not converted to the text "12": lenient reading covers unknown, missing
        // and null members, not wrong types.
        System::Json::Parse<Role>(R"({"roleId":12})");
        // Without this line the test would pass when nothing is thrown. FAIL returns from the test
        // and does not throw, so the handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const System::FormatException& error) {
        EXPECT_NE(error.Message().find("roleId"), std::string::npos) << error.Message();
    }
}

TEST(RecordJsonTest, NestedRecordsAndEnumerations) {
    auto channel = System::Json::Parse<ChannelLoginResponseInfo>(
        R"({"code":0,"info":"ok","data":{"uid":"u1","user_token":"t","refresh_token":"r","new_user_tag":true,"first_login_tag":false}})");
    ASSERT_TRUE(channel.Data.has_value());
    EXPECT_EQ(channel.Data->UserToken, "t");
    EXPECT_TRUE(channel.Data->NewUserTag);
    // A null for a nested record gives no record at all, not one filled with defaults.
    EXPECT_FALSE(System::Json::Parse<ChannelLoginResponseInfo>(R"({"code":342,"data":null})").Data.has_value());

    auto addiction = System::Json::Parse<AddictionResult>(R"({"code":0,"data":{"can_still_play":true,"server_time":99}})");
    ASSERT_TRUE(addiction.Data.has_value());
    EXPECT_TRUE(addiction.Data->CanStillPlay);
    EXPECT_EQ(addiction.Data->ServerTime, 99);

    auto states = System::Json::Parse<BrennPackStates>(R"({"packStates":{"a":{"Name":"a","status":4}},"totalSize":10})");
    ASSERT_TRUE(states.PackStates.has_value());
    // at() throws when the key is missing, whereas operator[] would insert a default state and
    // hide the loss.
    EXPECT_EQ(states.PackStates->at("a").Status, 4);

    UnregisterUserInfo unregister;
    unregister.Provider = ImplType::QQ;
    // Enumerations are written as numbers, not as names: QQ becomes 32 here and SUBSCRIPTION
    // becomes 2 below. Renumbering an enumerator therefore changes the meaning of JSON that
    // already exists.
    EXPECT_EQ(System::Json::ToJson(unregister)["provider"], 32);
    NativeProductInfo product;
    product.ProductType = SdkProductType::SUBSCRIPTION;
    EXPECT_EQ(System::Json::ToJson(product)["productType"], 2);

    UCenterUserInfo user;
    user.UID = "7";
    UserRecorder recorder(user, ImplType::WeChat);
    // Goes through text, not just through a JSON object, and covers an enumeration and a nested
    // record in the same pass.
    auto back = System::Json::Parse<UserRecorder>(System::Json::Serialize(recorder));
    EXPECT_EQ(back.IType, ImplType::WeChat);
    ASSERT_TRUE(back.User.has_value());
    EXPECT_EQ(back.User->UID, "7");
}

TEST(RecordJsonTest, DerivedOrderCarriesTheBaseMembers) {
    auto order = System::Json::Parse<PlatformOrderInfo>(
        R"({"orderId":"o1","extra":"e","platformOrderId":"p1","isSandBoxPay":true})");
    EXPECT_EQ(order.OrderId, "o1");
    EXPECT_EQ(order.Extra, "e");
    EXPECT_EQ(order.PlatformOrderId, "p1");
    EXPECT_TRUE(order.IsSandBoxPay);
    // Four members were given, yet six are written, because members without a value are not left
    // out.
    EXPECT_EQ(System::Json::ToJson(order).size(), 6u);
}

// ToString gives compact JSON without spaces, in a fixed member order. An unset text appears as
// null and its key is kept, so the exact string can be compared.
TEST(RecordJsonTest, ClientProductTextIsItsJson) {
    ClientProduct product;
    product.ProductId = "gem_60";
    product.ProductName = "60 gems";
    EXPECT_EQ(product.ToString(), R"({"productId":"gem_60","productName":"60 gems"})");
    EXPECT_EQ(ClientProduct().ToString(), R"({"productId":null,"productName":null})");
}

} // namespace
