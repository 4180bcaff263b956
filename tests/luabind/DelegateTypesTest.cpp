/*
 * Checks that Lua functions cross into C++ as typed delegates, get the right arguments and have
 * their references released afterwards. A table pairs each delegate type's Lua name with a script
 * function, a C++ call using sample arguments and the text expected; the main test walks it,
 * converting, invoking and disposing of one delegate per case. Further tests cover delegates
 * constructed in Lua, errors raised inside a callback, and callbacks stored in static members.
 * Script and test body share one Lua state and exchange results through its globals. Reference
 * counts are read after a forced collection, because uncollected userdata could still be holding
 * references.
 */
#include "BindingTestSupport.h"

#include "startup/lua/framework/EventTriggerListener.h"

#include "kiln/engine/events/KilnAction.h"

#include "startup/lua/LuaUtil.h"
#include "luabind/SystemDelegateTypes.h"

#include "luabind/ByteBufferViewStack.h"

#include "client/gameserver/OnRecvDelegate.h"
#include "client/httpdns/HttpDnsResult.h"
#include "client/httpdns/IHttpDnsService.h"
#include "client/networking/HttpResult.h"
#include "foundation/config/DevelopServersConf.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/RectTransform.h"
#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"
#include "ui/dropable/Drop.h"
#include "kiln/engine/assets/TextAsset.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {

// A delegate type's case: the Lua function records what it was called with
// in the global `seen`; `invoke` reads the function at idx as the type,
// calls it with sample arguments and releases it, returning how many Lua
// entries LuaUtil.Dispose let go of.
struct DelegateCase {
    // Dotted path under which the type is reachable from Lua. It is matched against the registered
    // names and labels failures; the conversion itself depends on the C++ type inside `invoke`, so
    // the two have to be kept in step by hand.
    const char* luaName;
    // A Lua function expression, not a whole statement: the test puts "seen = nil fn = " in front
    // of it and runs the result as one chunk.
    const char* function;
    // The second argument is the stack index of the function to convert. The call leaves the
    // function there, and the caller pops it.
    std::function<int(lua_State*, int)> invoke;
    // What `return seen` must give as text. A number left in `seen` is compared in its printed
    // form, so 21 doubled by the script is expected as "42".
    const char* expected;
};

// D is named by the caller and A is deduced from the arguments. The lambda captures the arguments
// by value, because it runs long after the expression that built the case has ended. A result
// returned by D is dropped here, which lets function types whose result has no true or false
// reading, such as one returning a Vector2, use this helper as well. If the call throws, Dispose
// is not reached and the exception goes to the test loop.
template <class D, class... A>
std::function<int(lua_State*, int)> Invoke(A... args) {
    return [=](lua_State* L, int idx) {
        D made = LuaInterface::LuaCheck<D>(L, idx);
        made(args...);
        return LuaFramework::LuaUtil::Dispose(made);
    };
}

// A function type: its result is recorded too.
template <class D, class... A>
std::function<int(lua_State*, int)> InvokeFunc(A... args) {
    // The result is reduced to true or false, so D has to return something that can be tested as a
    // condition. A bool true, the float 2.5 and an optional string holding 'share' each give
    // "returned true".
    return [=](lua_State* L, int idx) {
        D made = LuaInterface::LuaCheck<D>(L, idx);
        const auto result = made(args...);
        // The text is stored in the Lua global `returned` rather than handed back, since the
        // lambda's own return value is already taken by the Dispose count.
        lua_pushstring(L, (std::string("returned ") + (result ? "true" : "false")).c_str());
        lua_setglobal(L, "returned");
        return LuaFramework::LuaUtil::Dispose(made);
    };
}

// At namespace scope the bytes outlive any case whose buffer view was made from them. There is no
// terminating zero, so the length 3 has to be passed along with the pointer.
const uint8_t kPayload[] = {'p', 'a', 'y'};

// The three fields set here are the ones the HttpResult case reads back, giving "body 200 true".
Networking::HttpResult SampleResult() {
    Networking::HttpResult result;
    result.OK = true;
    result.Text = "body";
    result.StatusCode = 200;
    return result;
}

// The address is the same in each result and only the host varies, so in the array case it is the
// host that tells the elements apart: a[1].Host must be "h1", not "h0".
std::shared_ptr<CustomSdk::HttpDnsResult> DnsResult(const std::string& host) {
    auto result = std::make_shared<CustomSdk::HttpDnsResult>();
    result->Host = host;
    result->Ips = {"10.0.0.1"};
    return result;
}

std::shared_ptr<Quillon::BrennSDK::Services::UserInfo> User(const std::string& uid) {
    auto user = std::make_shared<Quillon::BrennSDK::Services::UserInfo>();
    user->UID = uid;
    return user;
}

// The record is built with a null constructor argument, so no event system object is needed. The
// click count is the field the scripts read to show that the same record arrived.
std::shared_ptr<KilnEngine::EventSystems::PointerEventData> ClickRecord(int clickCount) {
    auto record = std::make_shared<KilnEngine::EventSystems::PointerEventData>(nullptr);
    record->clickCount = clickCount;
    return record;
}

// Orders differ by id alone, which is how the order array case shows that list[1] is the second
// element: "o2,2" for the orders o1 and o2.
std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo> Order(const char* orderId) {
    auto order = std::make_shared<Quillon::BrennSDK::Services::PayOrderInfo>();
    order->OrderId = orderId;
    return order;
}

std::shared_ptr<Quillon::BrennSDK::Services::UserInfoData> UserData(const std::string& email) {
    auto data = std::make_shared<Quillon::BrennSDK::Services::UserInfoData>();
    data->Email = email;
    return data;
}

// Builds the table afresh on each call. Object references are mostly passed empty, which needs no
// scene and also checks that an empty reference reaches Lua as nil. Optional strings keep the
// difference between absent and empty: the values "gift", no value and "" are expected as
// "gift,nil,". A newly registered delegate type needs an entry here, or the main test reports that
// it has no case.
std::vector<DelegateCase> Cases() {
    using Assets::AssetItem;
    using Assets::AssetsManager;
    // The case's lambda keeps its own copy of this shared pointer, so the item stays alive after
    // the function returns.
    auto item = std::make_shared<AssetItem>();
    item->set_assetPath("ui/icons.ab");
    auto conf = std::make_shared<Conf::DevelopServersConf>();
    // A single default-built server is enough, because the script reads just the array's Length
    // and expects 1.
    conf->servers = Conf::DevelopServersConf::ServerList{std::make_shared<Conf::DevelopServer>()};
    // The sample values are picked so that a wrong index, order or conversion shows in the text.
    // Arrays count from zero in the scripts: for the bytes 0xFF, 0xD8 the function reads Length 2
    // and b[1], giving "2,216", while a one-based array would give 255. The floats are exactly
    // representable, so they print without rounding noise, and whole ones print without a decimal
    // point: 1.5 and -2.0 become "1.5,-2". JSON objects are read by key, so reward 2 plus banner 3
    // gives "5".
    return {
        {"System.Action", "function() seen = 'called' end", Invoke<System::Action<>>(), "called"},
        {"System.Action_bool", "function(b) seen = tostring(b) end", Invoke<System::Action<bool>>(true), "true"},
        {"System.Action_int", "function(n) seen = n * 2 end", Invoke<System::Action<int32_t>>(21), "42"},
        {"System.Action_KilnEngine_SceneObject_int", "function(o, i) seen = tostring(o) .. ',' .. i end",
         Invoke<System::Action<KilnEngine::Ref<KilnEngine::SceneObject>, int32_t>>(
             KilnEngine::Ref<KilnEngine::SceneObject>(), 3),
         "nil,3"},
        {"System.Func_bool", "function() seen = 'asked' return true end", InvokeFunc<System::Func<bool>>(), "asked"},
        {"System.Action_int_KilnEngine_RectTransform", "function(i, o) seen = i .. ',' .. tostring(o) end",
         Invoke<System::Action<int32_t, KilnEngine::Ref<KilnEngine::RectTransform>>>(
             4, KilnEngine::Ref<KilnEngine::RectTransform>()),
         "4,nil"},
        {"System.Func_int_KilnEngine_Vector2", "function(i) seen = 'size ' .. i return Vector2.New(i, 2) end",
         Invoke<System::Func<KilnEngine::Vector2, int32_t>>(7), "size 7"},
        {"System.Func_int", "function() seen = 'count' return 3 end", Invoke<System::Func<int32_t>>(), "count"},
        {"System.Func_int_KilnEngine_RectTransform", "function(i) seen = 'get ' .. i return nil end",
         Invoke<System::Func<KilnEngine::Ref<KilnEngine::RectTransform>, int32_t>>(5), "get 5"},
        {"System.Action_KilnEngine_RectTransform", "function(o) seen = 'back ' .. tostring(o) end",
         Invoke<System::Action<KilnEngine::Ref<KilnEngine::RectTransform>>>(KilnEngine::Ref<KilnEngine::RectTransform>()),
         "back nil"},
        {"Manager.NetworkManager.OnRecvDelegate",
         "function(s, chk, op, err, payload) seen = table.concat({s, chk, op, err, payload}, ' ') end",
         Invoke<Manager::OnRecvDelegate>(2, uint8_t{7}, 1001, 0, Networking::ByteBufferView{kPayload, 3}),
         "2 7 1001 0 pay"},
        {"System.Action_string", "function(s) seen = s end", Invoke<System::Action<std::string>>(std::string("hi")),
         "hi"},
        {"System.Action_string_bool", "function(s, b) seen = s .. ' ' .. tostring(b) end",
         Invoke<System::Action<std::string, bool>>(std::string("p"), false), "p false"},
        {"System.Action_string_int_int_int", "function(s, a, b, c) seen = table.concat({s, a, b, c}, ' ') end",
         Invoke<System::Action<std::string, int32_t, int32_t, int32_t>>(std::string("u"), 1, 2, 3), "u 1 2 3"},
        {"System.Action_Assets_AssetItem", "function(i) seen = i.assetPath end", Invoke<AssetItem::Callback>(item),
         "ui/icons.ab"},
        {"System.Action_KilnEngine_Texture2D", "function(t) seen = tostring(t) end",
         Invoke<AssetsManager::TextureCallback>(KilnEngine::Ref<KilnEngine::Texture2D>()), "nil"},
        {"System.Action_KilnEngine_AssetBundle", "function(b) seen = tostring(b) end",
         Invoke<Manager::KWRManager::AssetBundleCallback>(KilnEngine::Ref<KilnEngine::AssetBundle>()), "nil"},
        {"System.Action_KilnEngine_AudioClip", "function(c) seen = tostring(c) end",
         Invoke<Manager::KWRManager::AudioClipCallback>(KilnEngine::Ref<KilnEngine::AudioClip>()), "nil"},
        {"System.Action_KilnEngine_Networking_WebRequest", "function(r) seen = tostring(r) end",
         Invoke<Manager::KWRManager::RequestCallback>(std::shared_ptr<KilnEngine::Networking::WebRequest>()), "nil"},
        {"System.Action_Networking_HttpResult", "function(r) seen = r.Text .. ' ' .. r.StatusCode .. ' ' .. tostring(r.OK) end",
         Invoke<Networking::HttpHelper::HttpCallback>(SampleResult()), "body 200 true"},
        {"System.Action_CustomSdk_HttpDnsResult", "function(r) seen = r.Host .. ' ' .. r.Ips[0] end",
         Invoke<CustomSdk::HttpDnsResultCallback>(DnsResult("h")), "h 10.0.0.1"},
        {"System.Action_CustomSdk_HttpDnsResultArray", "function(a) seen = a.Length .. ' ' .. a[1].Host end",
         Invoke<Networking::HttpHelper::HttpDnsResultsCallback>(
             std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>{DnsResult("h0"), DnsResult("h1")}),
         "2 h1"},
        {"System.Action_Conf_DevelopServersConf", "function(c) seen = c.servers.Length end",
         Invoke<System::Action<std::shared_ptr<Conf::DevelopServersConf>>>(conf), "1"},
        {"Assets.AssetsManager.AsyncLoadedDelegate", "function(o) seen = tostring(o ~= nil) end",
         Invoke<AssetsManager::AsyncLoadedDelegate>(
             KilnEngine::Ref<KilnEngine::Object>(KilnEngine::Object::Create<KilnEngine::TextAsset>("t"))),
         "true"},
        {"Assets.AssetsManager.AsyncLoadAllDelegate", "function(a) seen = a.Length end",
         Invoke<AssetsManager::AsyncLoadAllDelegate>(std::vector<KilnEngine::Ref<KilnEngine::Object>>(3)), "3"},
        {"KilnEngine.Events.KilnAction_string_string", "function(a, b) seen = a .. '|' .. b end",
         Invoke<KilnEngine::Events::KilnAction_string_string>(std::string("shop"), std::string("<a>")), "shop|<a>"},
        {"KilnEngine.Events.KilnAction", "function() seen = 'called' end", Invoke<KilnEngine::Events::KilnAction<>>(),
         "called"},
        {"KilnEngine.Events.KilnAction_float_float", "function(x, y) seen = x .. ',' .. y end",
         Invoke<KilnEngine::Events::KilnAction<float, float>>(1.5f, -2.0f), "1.5,-2"},
        {"KilnEngine.Events.KilnAction_float_float_KilnEngine_EventSystems_PointerEventData",
         "function(x, y, e) seen = x .. ',' .. y .. ',' .. e.clickCount end",
         Invoke<KilnEngine::Events::KilnAction<float, float, std::shared_ptr<KilnEngine::EventSystems::PointerEventData>>>(
             2.0f, 4.0f, ClickRecord(2)),
         "2,4,2"},
        {"KilnEngine.Events.KilnAction_string_float", "function(n, v) seen = n .. '=' .. v end",
         Invoke<KilnEngine::Events::KilnAction<std::string, float>>(std::string("Fire1"), 1.0f), "Fire1=1"},
        {"KilnEngine.Events.KilnAction_float_float_KilnEngine_SceneObject",
         "function(x, y, o) seen = x .. ',' .. y .. ',' .. tostring(o) end",
         Invoke<KilnEngine::Events::KilnAction<float, float, KilnEngine::Ref<KilnEngine::SceneObject>>>(
             0.5f, 3.0f, KilnEngine::Ref<KilnEngine::SceneObject>()),
         "0.5,3,nil"},
        {"KilnEngine.Events.KilnAction_KilnEngine_SceneObject", "function(o) seen = tostring(o) end",
         Invoke<KilnEngine::Events::KilnAction<KilnEngine::Ref<KilnEngine::SceneObject>>>(
             KilnEngine::Ref<KilnEngine::SceneObject>()),
         "nil"},
        {"KilnEngine.Events.KilnAction_UC_Collisionable_LayerCollisionable", "function(r) seen = tostring(r) end",
         Invoke<KilnEngine::Events::KilnAction<KilnEngine::Ref<UC::Collisionable::LayerCollisionable>>>(
             KilnEngine::Ref<UC::Collisionable::LayerCollisionable>()),
         "nil"},
        {"KilnEngine.Events.KilnAction_UC_Collisionable_LayerTriggerable", "function(r) seen = tostring(r) end",
         Invoke<KilnEngine::Events::KilnAction<KilnEngine::Ref<UC::Collisionable::LayerTriggerable>>>(
             KilnEngine::Ref<UC::Collisionable::LayerTriggerable>()),
         "nil"},
        {"System.Action_KilnEngine_Vector2", "function(v) seen = v.x .. ',' .. v.y end",
         Invoke<System::Action<KilnEngine::Vector2>>(KilnEngine::Vector2{4.0f, 0.25f}), "4,0.25"},
        {"System.Action_byteArray", "function(b) seen = b.Length .. ',' .. b[1] end",
         Invoke<System::Action<std::shared_ptr<std::vector<uint8_t>>>>(
             std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0xFF, 0xD8})),
         "2,216"},
        {"System.Action_KilnEngine_Vector2_UC_Dropable_Drop", "function(v, d) seen = v.x .. ',' .. tostring(d) end",
         Invoke<System::Action<KilnEngine::Vector2, KilnEngine::Ref<UC::Dropable::Drop>>>(
             KilnEngine::Vector2{-1.0f, 2.0f}, KilnEngine::Ref<UC::Dropable::Drop>()),
         "-1,nil"},
        {"System.Action_int_int", "function(c, s) seen = c .. ',' .. s end",
         Invoke<System::Action<int32_t, int32_t>>(902001, 4), "902001,4"},
        {"System.Action_int_int_int", "function(c, s, v) seen = c .. ',' .. s .. ',' .. v end",
         Invoke<System::Action<int32_t, int32_t, int32_t>>(0, 0, 3), "0,0,3"},
        {"System.Action_int_int_bool", "function(c, s, b) seen = c .. ',' .. s .. ',' .. tostring(b) end",
         Invoke<System::Action<int32_t, int32_t, bool>>(0, 0, true), "0,0,true"},
        {"System.Action_bool_int_int", "function(b, c, s) seen = tostring(b) .. ',' .. c .. ',' .. s end",
         Invoke<System::Action<bool, int32_t, int32_t>>(false, -1, -1), "false,-1,-1"},
        {"System.Action_int_int_bool_int", "function(c, s, b, v) seen = c .. ',' .. s .. ',' .. tostring(b) .. ',' .. v end",
         Invoke<System::Action<int32_t, int32_t, bool, int32_t>>(0, 0, true, 2), "0,0,true,2"},
        {"System.Action_bool_int_int_int", "function(b, v, c, s) seen = tostring(b) .. ',' .. v .. ',' .. c .. ',' .. s end",
         Invoke<System::Action<bool, int32_t, int32_t, int32_t>>(true, 3, 0, 0), "true,3,0,0"},
        {"System.Action_bool_string", "function(b, p) seen = tostring(b) .. ',' .. tostring(p) end",
         Invoke<System::Action<bool, std::optional<std::string>>>(false, std::optional<std::string>()), "false,nil"},
        {"System.Action_int_int_string", "function(c, s, b) seen = c .. ',' .. s .. ',' .. b end",
         Invoke<System::Action<int32_t, int32_t, std::optional<std::string>>>(0, 0, std::optional<std::string>("{}")),
         "0,0,{}"},
        {"System.Action_int_int_stringArray", "function(c, s, a) seen = c .. ',' .. a.Length .. ',' .. a[1] end",
         Invoke<System::Action<int32_t, int32_t, std::vector<std::string>>>(0, 0, std::vector<std::string>{"g", "f"}),
         "0,2,f"},
        {"System.Action_bool_int_stringArray", "function(b, c, a) seen = tostring(b) .. ',' .. c .. ',' .. a[0] end",
         Invoke<System::Action<bool, int32_t, std::vector<std::string>>>(true, 2, std::vector<std::string>{"bob", "eve"}),
         "true,2,bob"},
        {"System.Action_string_int_int", "function(r, c, s) seen = tostring(r) .. ',' .. c .. ',' .. s end",
         Invoke<System::Action<std::optional<std::string>, int32_t, int32_t>>(std::optional<std::string>(), -1, -1),
         "nil,-1,-1"},
        {"System.Action_string_string_string", "function(n, s, e) seen = n .. ',' .. tostring(s) .. ',' .. e end",
         Invoke<System::Action<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>>(
             std::optional<std::string>("gift"), std::optional<std::string>(), std::optional<std::string>("")),
         "gift,nil,"},
        {"System.Action_Quillon_BrennSDK_Services_AudioInfo", "function(a) seen = a.LocalPath .. ',' .. a.Duration end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::AudioInfo>>>([] {
             // The record is filled in a lambda that is called on the spot, so the finished
             // pointer can be passed as an argument inside the table. The script joins LocalPath
             // and Duration into "/v.amr,3".
             auto info = std::make_shared<Quillon::BrennSDK::Services::AudioInfo>();
             info->Duration = 3;
             info->LocalPath = "/v.amr";
             return info;
         }()),
         "/v.amr,3"},
        {"System.Action_stringArray", "function(list) seen = list[1] .. ',' .. list.Length end",
         Invoke<System::Action<std::vector<std::string>>>(std::vector<std::string>{"a", "b"}), "b,2"},
        {"System.Action_bool_stringArray_bool",
         "function(a, list, b) seen = tostring(a) .. ',' .. list.Length .. ',' .. tostring(b) end",
         Invoke<System::Action<bool, std::vector<std::string>, bool>>(true, std::vector<std::string>{}, false),
         "true,0,false"},
        {"System.Action_int_object", "function(t, p) seen = t .. ',' .. p.age .. ',' .. tostring(p.adult) end",
         Invoke<System::Action<int32_t, nlohmann::ordered_json>>(0, nlohmann::ordered_json{{"age", 12}, {"adult", false}}),
         "0,12,false"},
        {"System.Action_Quillon_BrennSDK_Services_AccessToken", "function(t) seen = t.Uid end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::AccessToken>>>(
             std::make_shared<Quillon::BrennSDK::Services::AccessToken>(Quillon::BrennSDK::Services::AccessToken{
                 .IsTourist = false, .ServiceProvider = std::nullopt, .Token = std::nullopt, .Uid = "u2"})),
         "u2"},
        {"System.Action_Quillon_BrennSDK_Services_RealNameInfo", "function(i) seen = tostring(i) end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::RealNameInfo>>>(
             std::shared_ptr<Quillon::BrennSDK::Services::RealNameInfo>()),
         "nil"},
        {"System.Action_int_int_Quillon_BrennSDK_Services_UserInfo", "function(c, s, u) seen = c .. ',' .. u.UID end",
         Invoke<System::Action<int32_t, int32_t, std::shared_ptr<Quillon::BrennSDK::Services::UserInfo>>>(0, 0, User("u7")),
         "0,u7"},
        {"System.Action_Quillon_BrennSDK_Services_UserInfo_int_int", "function(u, c, s) seen = tostring(u) .. ',' .. c end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::UserInfo>, int32_t, int32_t>>(
             std::shared_ptr<Quillon::BrennSDK::Services::UserInfo>(), -1, -1),
         "nil,-1"},
        {"System.Action_Quillon_BrennSDK_Services_UserCheckInfo_int_int",
         "function(i, c, s) seen = tostring(i.IsPasswordSet) .. ',' .. c end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::UserCheckInfo>, int32_t, int32_t>>(
             std::make_shared<Quillon::BrennSDK::Services::UserCheckInfo>(
                 Quillon::BrennSDK::Services::UserCheckInfo{.IsRegisterOrBind = true, .IsPasswordSet = true}),
             0, 0),
         "true,0"},
        {"System.Action_Quillon_BrennSDK_Services_UserInfoData_int_int", "function(d, c, s) seen = d.Email .. ',' .. c end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::UserInfoData>, int32_t, int32_t>>(
             UserData("a@b"), 0, 0),
         "a@b,0"},
        {"System.Action_float", "function(f) seen = f * 2 end", Invoke<System::Action<float>>(1.25f), "2.5"},
        {"System.Action_KilnEngine_EventSystems_PointerEventData_KilnEngine_SceneObject",
         "function(e, o) seen = e.clickCount .. ',' .. tostring(o) end",
         Invoke<System::Action<std::shared_ptr<KilnEngine::EventSystems::PointerEventData>, KilnEngine::Ref<KilnEngine::SceneObject>>>(
             ClickRecord(3), KilnEngine::Ref<KilnEngine::SceneObject>()),
         "3,nil"},
        {"System.Action_KilnEngine_EventSystems_PointerEventData", "function(e) seen = e.clickCount end",
         Invoke<LuaFramework::EventTriggerListener::PointerAction>(ClickRecord(2)), "2"},
        {"System.Func_float", "function() seen = 'asked' return 2.5 end", InvokeFunc<System::Func<float>>(), "asked"},
        {"System.Action_GameKits_UICanvas", "function(c) seen = tostring(c) end",
         Invoke<System::Action<KilnEngine::Ref<GameKits::UICanvas>>>(KilnEngine::Ref<GameKits::UICanvas>()), "nil"},
        {"System.Action_string_KilnEngine_Transform", "function(p, t) seen = p .. ',' .. tostring(t) end",
         Invoke<System::Action<std::string, KilnEngine::Ref<KilnEngine::Transform>>>(
             std::string("a/b"), KilnEngine::Ref<KilnEngine::Transform>()),
         "a/b,nil"},
        {"System.Action_int_int_Quillon_BrennSDK_Services_PayOrderInfo_string",
         "function(c, s, o, m) seen = c .. ',' .. tostring(o) .. ',' .. m end",
         Invoke<System::Action<int32_t, int32_t, std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo>,
                               std::optional<std::string>>>(906011, 0, nullptr, std::string("cancelled")),
         "906011,nil,cancelled"},
        {"System.Action_Quillon_BrennSDK_Services_PayOrderInfo_int_int", "function(o, c, s) seen = o.OrderId .. ',' .. c end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo>, int32_t, int32_t>>(
             Order("o1"), 0, 0),
         "o1,0"},
        {"System.Action_Quillon_BrennSDK_Services_PurchaseStatus_int_int",
         "function(p, c, s) seen = tostring(p) .. ',' .. c .. ',' .. s end",
         Invoke<System::Action<std::shared_ptr<Quillon::BrennSDK::Services::PurchaseStatus>, int32_t, int32_t>>(
             nullptr, 901, 2),
         "nil,901,2"},
        {"System.Action_Quillon_BrennSDK_Services_PayOrderInfoArray",
         "function(list) seen = list[1].OrderId .. ',' .. list.Length end",
         Invoke<System::Action<std::shared_ptr<std::vector<std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo>>>>>(
             std::make_shared<std::vector<std::shared_ptr<Quillon::BrennSDK::Services::PayOrderInfo>>>(
                 std::vector{Order("o1"), Order("o2")})),
         "o2,2"},
        {"System.Action_int_int_bool_int_string",
         "function(c, s, f, r, m) seen = c .. ',' .. tostring(f) .. ',' .. r .. ',' .. tostring(m) end",
         Invoke<System::Action<int32_t, int32_t, bool, int32_t, std::optional<std::string>>>(0, 0, true, 3,
                                                                                             std::nullopt),
         "0,true,3,nil"},
        {"System.Action_System_Action_bool", "function(reselect, required) reselect() seen = type(reselect) .. ',' .. tostring(required) end",
         Invoke<System::Action<System::Action<>, bool>>(System::Action<>([] {}), true), "userdata,true"},
        {"System.Action_Dictionary_string_int", "function(status) seen = status.reward + status.banner end",
         Invoke<System::Action<nlohmann::ordered_json>>(nlohmann::ordered_json{{"reward", 2}, {"banner", 3}}), "5"},
        {"System.Action_Quillon_BrennSDK_Services_DiscountInfoArray", "function(list) seen = tostring(list) end",
         Invoke<System::Action<std::shared_ptr<std::vector<std::shared_ptr<Quillon::BrennSDK::Services::DiscountInfo>>>>>(
             nullptr),
         "nil"},
        // The mini-game host facades' callbacks.
        {"System.Action_double", "function(score) seen = score end", Invoke<System::Action<double>>(0.75), "0.75"},
        {"System.Action_int_string", "function(c, m) seen = c .. ',' .. tostring(m) end",
         Invoke<System::Action<int32_t, std::optional<std::string>>>(-2, std::optional<std::string>("cancel")),
         "-2,cancel"},
        {"System.Action_string_string", "function(k, c) seen = tostring(k) .. ',' .. tostring(c) end",
         Invoke<System::Action<std::optional<std::string>, std::optional<std::string>>>(
             std::optional<std::string>("Escape"), std::nullopt),
         "Escape,nil"},
        {"System.Action_bool_int_string", "function(ok, c, m) seen = tostring(ok) .. ',' .. c .. ',' .. m end",
         Invoke<System::Action<bool, int32_t, std::optional<std::string>>>(true, 0, std::optional<std::string>("ok")),
         "true,0,ok"},
        {"System.Action_stringArray_bool", "function(ids, ok) seen = ids.Length .. ',' .. ids[0] .. ',' .. tostring(ok) end",
         Invoke<System::Action<std::vector<std::string>, bool>>(std::vector<std::string>{"t1", "t2"}, false),
         "2,t1,false"},
        {"System.Func_string_string_string", "function(a, b) seen = a .. ',' .. tostring(b) return 'share' end",
         InvokeFunc<System::Func<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>>(
             std::optional<std::string>("menu"), std::optional<std::string>()),
         "menu,nil"},
    };
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class DelegateTypes : public BindingTest {};

} // namespace

// Runs the whole round trip for each case: Lua function to delegate, call, release. It then checks
// three things separately: what the callback saw, how many entries Dispose let go of, and whether
// the state's reference count is back where it began.
TEST_F(DelegateTypes, ALuaFunctionAsEachTypeIsCalledWithItsArgumentsAndLuaUtilReleasesIt) {
    // Kept in a named vector because both loops below walk it.
    const std::vector<DelegateCase> cases = Cases();
    // Every registered type has its case.
    for (const std::string& name : LuaFramework::DelegateFactory::RegisteredNames()) {
        // An EXPECT, so one run lists each registered type that lacks a case instead of stopping
        // at the first.
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const DelegateCase& c) { return name == c.luaName; }))
            << name << " has no case";
    }
    for (const DelegateCase& c : cases) {
        // The failure messages below come from lines shared by the whole table, so the type's name
        // has to be attached for a failure to be traced to its case.
        SCOPED_TRACE(c.luaName);
        // Clearing `seen` first keeps a callback that never runs from passing on the value the
        // previous case left. Run returns an empty string on success and the error text otherwise,
        // and since this is an ASSERT, a script that does not load ends the test for the remaining
        // cases too.
        ASSERT_EQ(Run(std::string("seen = nil fn = ") + c.function), "");
        // Clears out garbage from the previous case first. If it were collected later, during this
        // case, the count would drop for a reason unrelated to the delegate under test.
        state->Collect();
        // The baseline is taken before the function is converted, so the reference made for the
        // delegate is not part of it and must be gone again at the end.
        const size_t before = state->LiveReferenceCount();
        lua_getglobal(L, "fn");
        // Stays 0 if the call throws, so such a case fails on the release count as well as on the
        // reported exception.
        int released = 0;
        // Catching here turns an exception into a failure of this one case. The pop below still
        // runs and the loop goes on to the next type.
        try {
            // The function was just pushed, so the top of the stack is its absolute index. That
            // index stays right while the conversion and the call push values of their own above
            // it.
            released = c.invoke(L, lua_gettop(L));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        // Takes off the function pushed by lua_getglobal. Without it the stack would grow by one
        // slot with each case.
        lua_pop(L, 1);
        EXPECT_EQ(Result("return seen"), c.expected);
        // One delegate made from one Lua function holds one entry. A 0 would mean the delegate was
        // not recognised as coming from Lua, or that the call threw before the release.
        EXPECT_EQ(released, 1);
        // The result is compared for this type alone. The global `returned` is not cleared between
        // cases, so it has to be read here, before another function case overwrites it.
        if (std::string(c.luaName) == "System.Func_bool") {
            EXPECT_EQ(Result("return returned"), "returned true");
        }
        // Arguments passed to the callback may have become userdata with references of their own.
        // They have to be collected before the count can be compared fairly with the baseline.
        state->Collect();
        EXPECT_EQ(state->LiveReferenceCount(), before) << "the function's reference is let go of";
    }
}

// Covers the opposite direction to the table: the delegate is made by the script, by calling the
// type's name like a function. The loop goes through the registered names, so a new type is
// included without an edit here.
TEST_F(DelegateTypes, EachTypeHasAConstructorThatMakesACallableDelegate) {
    for (const std::string& name : LuaFramework::DelegateFactory::RegisteredNames()) {
        SCOPED_TRACE(name);
        // The name is pasted into the chunk as code, for example "local d =
        // System.Action_bool(function() end) return type(d)". This works only if each part of the
        // dotted name is reachable from the Lua globals.
        EXPECT_EQ(Result("local d = " + name + "(function() end) return type(d)"), "userdata");
        // A wrong argument must come back as an ordinary Lua error, which Run returns as text.
        // Only a part of it is matched, because the rest of the message can differ from type to
        // type.
        EXPECT_THAT(Run(name + "('not a function')"), HasSubstr("function expected"));
    }
    // The constructor's delegate is called from Lua and from C++ alike.
    ASSERT_EQ(Run("seen = nil d = System.Action_string_bool(function(self, s, b) seen = self.tag .. s .. tostring(b) end,"
                  " {tag = 'T'}) d('x', true)"),
              "");
    // The constructor's second argument is passed to the function as its first parameter, ahead of
    // the call's own arguments. With the tag 'T' and the call d('x', true), the pieces join to
    // "Txtrue".
    EXPECT_EQ(Result("return seen"), "Txtrue");
    // Reads the userdata back as a C++ delegate and calls it. The bound table must survive that
    // conversion: the script still finds self.tag, so 'T', "y" and false give "Tyfalse".
    Global<System::Action<std::string, bool>>("d")("y", false);
    EXPECT_EQ(Result("return seen"), "Tyfalse");
}

// An error raised in Lua has to reach the C++ code that invoked the delegate as an exception,
// rather than being swallowed at the boundary.
TEST_F(DelegateTypes, ALuaErrorInTheCallbackComesBackFromTheInvocation) {
    ASSERT_EQ(Run("fn = function(s) error('callback broke: ' .. s) end"), "");
    auto callback = Global<System::Action<std::string>>("fn");
    try {
        callback("x");
        // Reached only if the call returned normally, which would mean the script's error was
        // lost.
        ADD_FAILURE() << "no error";
    } catch (const LuaInterface::LuaException& e) {
        // Matched as a substring because Lua's error function puts the chunk name and line in
        // front of the message. The trailing x shows that the argument arrived before the failure.
        EXPECT_THAT(e.Message(), HasSubstr("callback broke: x"));
    }
    // A call that failed does not use up the delegate: its one entry is still held and has to be
    // released like any other.
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(callback), 1);
}

namespace {
// Answers every resolution inside the call, as a cache hit does.
class InlineDns : public CustomSdk::IHttpDnsService {
public:
    // Hosts in the order they were requested. It grows together with `forced`, so equal positions
    // in the two vectors describe the same request.
    std::vector<std::string> asked;
    // The isForced value of each request. The test reads it to see what the binding passes on when
    // a script leaves that argument out.
    std::vector<bool> forced;
    int32_t TimeoutMillis() const override { return 0; }
    void set_TimeoutMillis(int32_t) override {}
    std::string GetSessionId() override { return {}; }
    void Init(const std::string&, const std::string&) override {}
    // Records the request and then calls back before returning. The script's function therefore
    // runs while its own resolve call is still on the stack, and the test can compare results
    // straight after Run without stepping any frames.
    void ResolveIps(const std::string& host, CustomSdk::HttpDnsResultCallback callback, bool isForced) override {
        asked.push_back(host);
        forced.push_back(isForced);
        // A new record per request, because the script side may hold on to the one it was given; a
        // shared record would have its host changed by the next request.
        auto result = std::make_shared<CustomSdk::HttpDnsResult>();
        result->OK = true;
        result->Host = host;
        result->Ips = {"127.0.0.1"};
        callback(result);
    }
    // The callback is dropped without being called, so a script that asks this fake for IPv6
    // addresses gets no answer.
    void ResolveIpv6s(const std::string&, CustomSdk::HttpDnsResultCallback, bool) override {}
    void SetAuthCurrentTime(int64_t) override {}
    void SetCachedIpEnabled(bool) override {}
    void SetCachedIpEnabled(bool, bool) override {}
    void SetDegradationFilter(const std::vector<std::string>&) override {}
    void SetExpiredIpEnabled(bool) override {}
    void SetHttpsRequestEnabled(bool) override {}
    void SetIPProbeList(const std::vector<std::string>&) override {}
    void SetLogEnabled(bool) override {}
    void SetLogger(CustomSdk::HttpDnsLogCallback) override {}
    void SetPreResolveAfterNetworkChanged(bool) override {}
    void SetPreResolveHosts(const std::vector<std::string>&) override {}
    void SetPreResolveHosts(const std::vector<std::string>&, int32_t) override {}
    void SetRegion(const std::string&) override {}
    void SetReportFilter(const std::vector<std::string>&) override {}
    void SetTimeoutInterval(int32_t) override {}
    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}
};
} // namespace

// Exercises delegates through real members instead of the table: as arguments of the HttpHelper
// functions, and as a static callback property that is set, replaced and cleared from Lua.
TEST_F(DelegateTypes, RegisteredMembersCallTheScriptsFunctions) {
    // The test keeps its own pointer to the fake so that it can read the recorded requests after
    // the script has run.
    auto dns = std::make_shared<InlineDns>();
    // Has to come before the script, whose resolve calls are answered by this service while Run is
    // still executing.
    Networking::HttpHelper::SetHttpDnsService(dns);
    ASSERT_EQ(Run(R"(
        got = {}
        local H = Networking.HttpHelper
        H.ResolveHost("a.example", function(r) got[#got + 1] = r.Host .. "=" .. r.Ips[0] end)
        H.ResolveUrl("http://b.example/x", function(r) got[#got + 1] = r.Host end, true)
        H.ResolveUrls({"http://c.example/", "http://d.example/"}, function(all) got[#got + 1] = all.Length end)
    )"),
              "");
    // ResolveHost passes its host through, ResolveUrl takes b.example out of the address, and
    // ResolveUrls calls back once with both results together, hence the final 2.
    EXPECT_EQ(Result("return table.concat(got, ',')"), "a.example=127.0.0.1,b.example,2");
    // Four requests came from three script calls, since ResolveUrls makes one per address. Only
    // the ResolveUrl call passed true; the other two left the argument out and must arrive as
    // false.
    EXPECT_EQ(dns->forced, (std::vector<bool>{false, true, false, false})) << "isForced may be left out";

    // A static callback: set, called by the launcher, replaced, cleared.
    ASSERT_EQ(Run("advice = 0 Launch.UpdateHelper.OnHealthAdvicePlayFinish = function() advice = advice + 1 end"), "");
    // Plays the launcher's part: it calls the stored script function, taking advice from 0 to 1,
    // and sets the flag that is checked below.
    Launch::UpdateHelper::SetHealthAdvicePlayFinish();
    EXPECT_EQ(Result("return advice"), "1");
    EXPECT_TRUE(Launch::UpdateHelper::isHealthAdvicePlayFinish());
    state->Collect();
    // The count with one callback installed. The replacement below is measured against it, and so
    // is the final clearing.
    const size_t held = state->LiveReferenceCount();
    ASSERT_EQ(Run("Launch.UpdateHelper.OnHealthAdvicePlayFinish = function() advice = advice + 10 end"), "");
    // The count is compared only after a collection, so that references held by dead Lua objects
    // do not hide whether the old function was released.
    state->Collect();
    EXPECT_EQ(state->LiveReferenceCount(), held) << "the replaced function is let go of";
    Launch::UpdateHelper::SetHealthAdvicePlayFinish();
    // The flag was already set, yet the callback runs again. Starting from 1, the new function
    // alone adds 10 and gives 11; had the old one run as well, the result would be 12.
    EXPECT_EQ(Result("return advice"), "11");
    ASSERT_EQ(Run("Launch.UpdateHelper.OnHealthAdvicePlayFinish = nil"), "");
    state->Collect();
    // Assigning nil must release the function and not merely stop it from being called, so the
    // count has to fall below the level with one callback installed.
    EXPECT_LT(state->LiveReferenceCount(), held);
    // Reads the callback back from C++; an empty one tests as false.
    EXPECT_FALSE(Launch::UpdateHelper::OnHealthAdvicePlayFinish());
}

// The same replacement rule for a member that is a plain static delegate in C++, called and
// assigned directly, where UpdateHelper goes through functions.
TEST_F(DelegateTypes, AReplacedStaticCallbackLetsGoOfItsFunction) {
    ASSERT_EQ(Run("Assets.AssetsManager.OnAssetDownloadFailed = function() failed = true end"), "");
    state->Collect();
    // Baseline with the first function installed. Replacing it adds one reference and must drop
    // one, so the count has to come out unchanged.
    const size_t held = state->LiveReferenceCount();
    ASSERT_EQ(Run("Assets.AssetsManager.OnAssetDownloadFailed = function() failed = 'again' end"), "");
    state->Collect();
    EXPECT_EQ(state->LiveReferenceCount(), held);
    Assets::AssetsManager::OnAssetDownloadFailed();
    // The first function would have stored true, so the text 'again' shows that the call went to
    // the replacement.
    EXPECT_EQ(Result("return failed"), "again");
    // The member is static and outlasts the test. Left set, it would go on referring to a function
    // that belongs to this test's Lua state.
    Assets::AssetsManager::OnAssetDownloadFailed = nullptr;
}

// Guards against a setter that releases the old callback when the new value is that same callback.
// Both kinds of member are covered: the one behind functions and the plain static delegate.
TEST_F(DelegateTypes, WritingBackTheCallbackThatWasReadKeepsItWorking) {
    ASSERT_EQ(Run("calls = 0 Launch.UpdateHelper.OnHealthAdvicePlayFinish = function() calls = calls + 1 end "
                  "Launch.UpdateHelper.OnHealthAdvicePlayFinish = Launch.UpdateHelper.OnHealthAdvicePlayFinish "
                  "Assets.AssetsManager.onMemoryOverThreshold = function() calls = calls + 10 end "
                  "Assets.AssetsManager.onMemoryOverThreshold = Assets.AssetsManager.onMemoryOverThreshold"),
              "");
    // Collects whatever reading the members left behind in Lua. If that temporary value owned the
    // function's reference, this is where it would be released, and the calls below would fail.
    state->Collect();
    Launch::UpdateHelper::SetHealthAdvicePlayFinish();
    Assets::AssetsManager::onMemoryOverThreshold();
    // The two callbacks add 1 and 10 to a counter starting at 0, so 11 shows that each ran exactly
    // once after being written back.
    EXPECT_EQ(Result("return calls"), "11");
    // Cleared because the static delegate would otherwise carry this test's Lua function over into
    // later tests.
    Assets::AssetsManager::onMemoryOverThreshold = nullptr;
}
