/*
 * Calls a visitor once per listed delegate type, passing the C++ type as a template argument and
 * the Lua name as a string. It keeps no state; what happens to a type is decided by the visitor,
 * such as the lambda in BindSystem that registers a constructor. An entry ties a signature to a
 * name written by hand, and the compiler does not compare the two, so a change to one side of an
 * entry has to be made on the other side too.
 */
#pragma once
// The delegate types of the System module, each with its Lua name
// ("Action_string" is System.Action_string), in one list that both the
// factory's table (DelegateTypes.cpp) and the module's constructors
// (SystemBinding.cpp) walk, so the two never disagree. Names follow the
// parameter types: namespaces joined by "_", arrays with "Array".

#include "luabind/JsonValueStack.h"
#include "luabind/ValueClasses.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManager.h"
#include "startup/lua/framework/EventTriggerListener.h"

#include "client/httpdns/HttpDnsResult.h"
#include "client/networking/HttpHelper.h"
#include "client/networking/HttpResult.h"
#include "client/web/KWRManager.h"
#include "foundation/config/DevelopServersConf.h"
#include "sdk/core/records/AccessToken.h"
#include "sdk/core/records/AudioInfo.h"
#include "sdk/core/records/DiscountInfo.h"
#include "sdk/core/records/PayOrderInfo.h"
#include "sdk/core/records/PurchaseStatus.h"
#include "sdk/core/records/RealNameInfo.h"
#include "sdk/core/records/UserCheckInfo.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/records/UserInfoData.h"

#include "ui/sorting/UICanvas.h"

#include "luart/LuaArray.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/RectTransform.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

// Calls visit.template operator()<D>(name) for every System delegate type D.
template <class Visit>
void ForEachSystemDelegateType(Visit&& visit) {
    // The word template is required because the type of visit depends on Visit; without it the <
    // would be parsed as less-than. The operator is called by name because no argument carries D,
    // so D cannot be deduced.
    visit.template operator()<System::Action<>>("Action");
    visit.template operator()<System::Action<bool>>("Action_bool");
    // Names use the short script-side word for a number: int32_t is spelled int, so a signature
    // with three of them, as below, ends in int_int_int.
    visit.template operator()<System::Action<int32_t>>("Action_int");
    visit.template operator()<System::Action<std::string>>("Action_string");
    visit.template operator()<System::Action<std::string, bool>>("Action_string_bool");
    visit.template operator()<System::Action<std::string, int32_t, int32_t, int32_t>>("Action_string_int_int_int");
    // This callback type and several after it are aliases declared by the classes that use them.
    // If such an alias gets other parameters, the type registered here follows by itself, but the
    // name string does not.
    visit.template operator()<Assets::AssetItem::Callback>("Action_Assets_AssetItem");
    visit.template operator()<Assets::AssetsManager::TextureCallback>("Action_KilnEngine_Texture2D");
    visit.template operator()<Manager::KWRManager::AssetBundleCallback>("Action_KilnEngine_AssetBundle");
    visit.template operator()<Manager::KWRManager::AudioClipCallback>("Action_KilnEngine_AudioClip");
    visit.template operator()<Manager::KWRManager::RequestCallback>("Action_KilnEngine_Networking_WebRequest");
    visit.template operator()<Networking::HttpHelper::HttpCallback>("Action_Networking_HttpResult");
    visit.template operator()<CustomSdk::HttpDnsResultCallback>("Action_CustomSdk_HttpDnsResult");
    visit.template operator()<Networking::HttpHelper::HttpDnsResultsCallback>("Action_CustomSdk_HttpDnsResultArray");
    // Wrappers are left out of the names: a shared_ptr to a record, and a Ref to an engine object
    // further down, are both spelled as the type they point to.
    visit.template operator()<System::Action<std::shared_ptr<Conf::DevelopServersConf>>>(
        "Action_Conf_DevelopServersConf");
    visit.template operator()<System::Func<bool>>("Func_bool");
    visit.template operator()<System::Action<KilnEngine::Ref<KilnEngine::SceneObject>, int32_t>>(
        "Action_KilnEngine_SceneObject_int");
    // The variable-size list's functions: fill item i, size of i, count,
    // object for i, object back.
    using ItemRect = KilnEngine::Ref<KilnEngine::RectTransform>;
    visit.template operator()<System::Action<int32_t, ItemRect>>("Action_int_KilnEngine_RectTransform");
    // Func takes its result first in C++, but the name puts it last. Func<Vector2, int32_t>
    // receives an int and returns a Vector2, so it is Func_int_KilnEngine_Vector2. Copying the C++
    // order into the name would describe the opposite function.
    visit.template operator()<System::Func<KilnEngine::Vector2, int32_t>>("Func_int_KilnEngine_Vector2");
    // With a single type there is no parameter: that type is the result.
    visit.template operator()<System::Func<int32_t>>("Func_int");
    visit.template operator()<System::Func<ItemRect, int32_t>>("Func_int_KilnEngine_RectTransform");
    visit.template operator()<System::Action<ItemRect>>("Action_KilnEngine_RectTransform");

    // The SDK facades' callbacks. Texts are nil when the platform gave none.
    using Text = std::optional<std::string>;
    namespace Services = Quillon::BrennSDK::Services;
    visit.template operator()<System::Action<int32_t, int32_t>>("Action_int_int");
    visit.template operator()<System::Action<int32_t, int32_t, int32_t>>("Action_int_int_int");
    // The position of the bool counts: (int, int, bool) and (bool, int, int) are different C++
    // types with different names, so both orders have entries.
    visit.template operator()<System::Action<int32_t, int32_t, bool>>("Action_int_int_bool");
    visit.template operator()<System::Action<bool, int32_t, int32_t>>("Action_bool_int_int");
    visit.template operator()<System::Action<int32_t, int32_t, bool, int32_t>>("Action_int_int_bool_int");
    visit.template operator()<System::Action<bool, int32_t, int32_t, int32_t>>("Action_bool_int_int_int");
    // Text and std::string are both spelled string in the names. Action_string_bool above takes a
    // std::string, which cannot be absent, while this entry takes a Text, which can; the
    // difference shows in the C++ type alone.
    visit.template operator()<System::Action<bool, Text>>("Action_bool_string");
    visit.template operator()<System::Action<int32_t, int32_t, Text>>("Action_int_int_string");
    // The list is a plain vector, so it may be empty but cannot be absent, unlike the shared_ptr
    // lists further down.
    visit.template operator()<System::Action<int32_t, int32_t, std::vector<std::string>>>("Action_int_int_stringArray");
    // The voice service's audio members: (has audio, count, open ids).
    visit.template operator()<System::Action<bool, int32_t, std::vector<std::string>>>("Action_bool_int_stringArray");
    visit.template operator()<System::Action<Text, int32_t, int32_t>>("Action_string_int_int");
    visit.template operator()<System::Action<Text, Text, Text>>("Action_string_string_string");
    visit.template operator()<System::Action<std::shared_ptr<Services::AudioInfo>>>(
        "Action_Quillon_BrennSDK_Services_AudioInfo");
    visit.template operator()<System::Action<std::vector<std::string>>>("Action_stringArray");
    visit.template operator()<System::Action<bool, std::vector<std::string>, bool>>("Action_bool_stringArray_bool");
    // The second parameter is a JSON value of whatever kind, hence object in the name. The ordered
    // variant keeps the keys of a JSON object in the order they were inserted.
    visit.template operator()<System::Action<int32_t, nlohmann::ordered_json>>("Action_int_object");
    visit.template operator()<System::Action<std::shared_ptr<Services::AccessToken>>>(
        "Action_Quillon_BrennSDK_Services_AccessToken");
    visit.template operator()<System::Action<std::shared_ptr<Services::RealNameInfo>>>(
        "Action_Quillon_BrennSDK_Services_RealNameInfo");
    visit.template operator()<System::Action<int32_t, int32_t, std::shared_ptr<Services::UserInfo>>>(
        "Action_int_int_Quillon_BrennSDK_Services_UserInfo");
    // The same three types as the entry above with the record in front, which makes a distinct
    // delegate type.
    visit.template operator()<System::Action<std::shared_ptr<Services::UserInfo>, int32_t, int32_t>>(
        "Action_Quillon_BrennSDK_Services_UserInfo_int_int");
    visit.template operator()<System::Action<std::shared_ptr<Services::UserCheckInfo>, int32_t, int32_t>>(
        "Action_Quillon_BrennSDK_Services_UserCheckInfo_int_int");
    visit.template operator()<System::Action<std::shared_ptr<Services::UserInfoData>, int32_t, int32_t>>(
        "Action_Quillon_BrennSDK_Services_UserInfoData_int_int");
    // The number tweens' callbacks and the pointer-event relay's.
    visit.template operator()<System::Action<float>>("Action_float");
    visit.template operator()<LuaFramework::EventTriggerListener::PointerAction>(
        "Action_KilnEngine_EventSystems_PointerEventData");
    visit.template operator()<System::Action<std::shared_ptr<KilnEngine::EventSystems::PointerEventData>,
                                             KilnEngine::Ref<KilnEngine::SceneObject>>>(
        "Action_KilnEngine_EventSystems_PointerEventData_KilnEngine_SceneObject");
    visit.template operator()<System::Func<float>>("Func_float");
    visit.template operator()<System::Action<KilnEngine::Ref<GameKits::UICanvas>>>("Action_GameKits_UICanvas");
    visit.template operator()<System::Action<std::string, KilnEngine::Ref<KilnEngine::Transform>>>(
        "Action_string_KilnEngine_Transform");
    using Order = std::shared_ptr<Services::PayOrderInfo>;
    visit.template operator()<System::Action<int32_t, int32_t, Order, Text>>(
        "Action_int_int_Quillon_BrennSDK_Services_PayOrderInfo_string");
    visit.template operator()<System::Action<Order, int32_t, int32_t>>(
        "Action_Quillon_BrennSDK_Services_PayOrderInfo_int_int");
    visit.template operator()<System::Action<std::shared_ptr<Services::PurchaseStatus>, int32_t, int32_t>>(
        "Action_Quillon_BrennSDK_Services_PurchaseStatus_int_int");
    visit.template operator()<System::Action<int32_t, int32_t, bool, int32_t, Text>>("Action_int_int_bool_int_string");
    // A callback that receives another callback. The inner delegate is written with its namespace,
    // System_Action, as other namespaced types are.
    visit.template operator()<System::Action<System::Action<>, bool>>("Action_System_Action_bool");
    // The ad status (names to counts) reaches the script as a table.
    visit.template operator()<System::Action<nlohmann::ordered_json>>("Action_Dictionary_string_int");
    // Lists reach the script as arrays, nil when the platform gave none.
    visit.template operator()<System::Action<std::shared_ptr<std::vector<Order>>>>(
        "Action_Quillon_BrennSDK_Services_PayOrderInfoArray");
    // There are two levels of pointer. The outer shared_ptr lets a missing list (null) differ from
    // an empty one, and each element is a shared record of its own.
    visit.template operator()<System::Action<std::shared_ptr<std::vector<std::shared_ptr<Services::DiscountInfo>>>>>(
        "Action_Quillon_BrennSDK_Services_DiscountInfoArray");
    // The mini-game host facades' callbacks.
    visit.template operator()<System::Action<double>>("Action_double");
    visit.template operator()<System::Action<int32_t, Text>>("Action_int_string");
    visit.template operator()<System::Action<Text, Text>>("Action_string_string");
    visit.template operator()<System::Action<bool, int32_t, Text>>("Action_bool_int_string");
    visit.template operator()<System::Action<std::vector<std::string>, bool>>("Action_stringArray_bool");
    // Takes two texts and returns one. As the three types are equal, the different places of the
    // result in the C++ type and in the name cannot be seen here.
    visit.template operator()<System::Func<Text, Text, Text>>("Func_string_string_string");
}

} // namespace LuaFramework::Bindings
