/*
 * Puts the platform's device facts and actions behind calls that keep failures from the script.
 * GetProvider selects the service anew for each operation and runs inside the guarded lambda or
 * try block, so a failed selection is handled like a failed platform call. Macros produce the
 * methods that differ only in name and failure value; the handwritten ones check or reshape data.
 * Single-answer requests use AsyncCall, while those that give the platform a listener use PostEach
 * and answer from their own catch block.
 */
#include "sdk/facades/SdkDeviceService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/SdkOperations.h"

#include "foundation/manager/DelegateManager.h"
#include "sdk/core/CrossBool.h"

#include "kiln/base/Format.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::IDeviceService;
using Text = SdkDeviceService::Text;

std::string Label(const char* operation) { return std::string("SdkDeviceService.") + operation; }

// Changes only the bytes A to Z, whatever the locale, so multi-byte characters pass through
// intact. For example "iOS" becomes "ios": 'O' is 79, and 79 - 65 + 97 = 111, which is 'o'.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::shared_ptr<IDeviceService> SdkDeviceService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IDeviceService::InterfaceName);
}

// Name is both the public method and the log label, while Call is the platform's own method,
// because the two can differ: GetDeviceId calls GetMarloDeviceId. Failure is wrapped in Text so
// that a row can choose null or an empty text.
#define KILN_DEVICE_TEXT(Name, Call, Failure)                                                              \
    Text SdkDeviceService::Name() {                                                                        \
        return Operations::Sync(Label(#Name), Text(Failure), [&] { return GetProvider()->Call(); });       \
    }

// A failed call gives null in these rows, except for GetTimeZone, GetIDFA and GetIDFV, which give
// an empty text. A null test therefore does not detect failure in those three.
KILN_DEVICE_TEXT(GetDeviceId, GetMarloDeviceId, std::nullopt)
KILN_DEVICE_TEXT(GetOSVersion, GetOsVersion, std::nullopt)
KILN_DEVICE_TEXT(GetNetworkType, GetNetworkType, std::nullopt)
KILN_DEVICE_TEXT(GetNetworkCode, GetNetworkCode, std::nullopt)
KILN_DEVICE_TEXT(GetDeviceLanguage, GetDeviceLanguage, std::nullopt)
KILN_DEVICE_TEXT(GetDeviceLanguageCode, GetDeviceLanguageCode, std::nullopt)
KILN_DEVICE_TEXT(GetDeviceCountryCode, GetDeviceCountryCode, std::nullopt)
KILN_DEVICE_TEXT(GetIpAddress, GetIpAddress, std::nullopt)
KILN_DEVICE_TEXT(PasteClipboard, PasteClipboard, std::nullopt)
KILN_DEVICE_TEXT(GetPackageResourcePath, GetPackageResourcePath, std::nullopt)
KILN_DEVICE_TEXT(GetVirtualRetailId, GetVirtualRetailId, std::nullopt)
KILN_DEVICE_TEXT(GetMacAddress, GetMacAddress, std::nullopt)
KILN_DEVICE_TEXT(GetClientVersionCode, GetClientVersionCode, std::nullopt)
KILN_DEVICE_TEXT(GetAndroidId, GetAndroidId, std::nullopt)
KILN_DEVICE_TEXT(GetIMEI, GetIMEI, std::nullopt)
KILN_DEVICE_TEXT(GetIMSI, GetIMSI, std::nullopt)
KILN_DEVICE_TEXT(GetTimeZone, GetTimeZone, "")
KILN_DEVICE_TEXT(GetIDFA, GetIDFA, "")
KILN_DEVICE_TEXT(GetIDFV, GetIDFV, "")

#undef KILN_DEVICE_TEXT

#define KILN_DEVICE_VALUE(Type, Name, Failure)                                                             \
    Type SdkDeviceService::Name() {                                                                        \
        return Operations::Sync(Label(#Name), Type(Failure), [&] { return GetProvider()->Name(); });       \
    }

KILN_DEVICE_VALUE(float, GetPower, 0)
KILN_DEVICE_VALUE(float, GetDeviceVolume, -1)
KILN_DEVICE_VALUE(int64_t, GetTotalMemory, 0)
KILN_DEVICE_VALUE(int, GetTrackingAuthorizationStatus, -1)
KILN_DEVICE_VALUE(int, IsEmulator, -1)
KILN_DEVICE_VALUE(int, IsAndroidOnPC, -1)
KILN_DEVICE_VALUE(bool, IsGDPRPermissionRequired, false)
KILN_DEVICE_VALUE(bool, IsChineseMainland, false)
KILN_DEVICE_VALUE(bool, IsNotchScreen, false)
KILN_DEVICE_VALUE(bool, IsPillScreen, false)
KILN_DEVICE_VALUE(bool, IsRoot, false)
KILN_DEVICE_VALUE(bool, IsSupportGoogleServices, false)

#undef KILN_DEVICE_VALUE

#define KILN_DEVICE_COMMAND(Name)                                                                          \
    void SdkDeviceService::Name() { Operations::SyncVoid(Label(#Name), [&] { GetProvider()->Name(); }); }

KILN_DEVICE_COMMAND(Exit)
KILN_DEVICE_COMMAND(RelaunchApplication)
KILN_DEVICE_COMMAND(HideBar)

#undef KILN_DEVICE_COMMAND

std::string SdkDeviceService::GetDeviceType() {
    // The same fallback serves a failed call and a null or empty answer, so callers always get a
    // non-empty text.
    return Operations::Sync(Label("GetDeviceType"), std::string(kUnknownDeviceType), [&] {
        const Text type = GetProvider()->GetDeviceType();
        return type && !type->empty() ? *type : std::string(kUnknownDeviceType);
    });
}

Text SdkDeviceService::GetDeviceOS() {
    return Operations::Sync(Label("GetDeviceOS"), Text(), [&]() -> Text {
        const Text os = GetProvider()->GetDeviceOs();
        // Throwing sends a missing text down the failure path, so it is logged and the caller gets
        // null; LowerAscii needs a real string to work on.
        if (!os) throw System::NullReferenceException("SdkDeviceService.GetDeviceOS, the platform gave no text");
        return LowerAscii(*os);
    });
}

bool SdkDeviceService::IsStorageEnough(int size) {
    // Failure answers true, so a storage check that cannot be made does not stop the caller.
    return Operations::Sync(Label("IsStorageEnough"), true,
                            [&] { return GetProvider()->IsStorageEnough(static_cast<int64_t>(size)); });
}

bool SdkDeviceService::IsPermissionGranted(const Permissions& permissions) {
    return Operations::Sync(Label("IsPermissionGranted"), false, [&] {
        // A null or empty list counts as not granted and is answered without selecting a provider
        // or asking the platform.
        if (!permissions || permissions->empty()) return false;
        return GetProvider()->IsPermissionGranted(permissions);
    });
}

void SdkDeviceService::GetCurrentMemory(int& uniqueMemory, int& totalMemory) {
    // Both outputs are cleared first, so the caller reads 0 rather than leftovers if the platform
    // throws or returns nothing.
    uniqueMemory = 0;
    totalMemory = 0;
    // The label is a lambda over the outputs instead of a finished text, so it shows the values
    // they hold when it is called.
    auto label = [&] {
        return System::Format("SdkDeviceService.GetCurrentMemory, uniqueMemory:{0}, totalMemory:{1}", uniqueMemory,
                              totalMemory);
    };
    // The 0 is a dummy result, since the real ones leave through the reference parameters.
    Operations::Sync(label, 0, [&] {
        const auto memory = GetProvider()->GetCurrentMemory();
        if (memory) {
            uniqueMemory = static_cast<int>(memory->UniqueMemory);
            totalMemory = static_cast<int>(memory->TotalMemory);
        }
        return 0;
    });
}

void SdkDeviceService::GetSafeRectArea(int& bottom, int& left, int& right, int& top) {
    bottom = left = right = top = 0;
    auto label = [&] {
        return System::Format("SdkDeviceService.GetSafeRectArea, bottom:{0}, left:{1}, right:{2}, top:{3}", bottom,
                              left, right, top);
    };
    Operations::Sync(label, 0, [&] {
        const auto area = GetProvider()->GetSafeRectArea();
        // Unlike GetCurrentMemory, a null answer here is an error. It is thrown before the first
        // assignment, so all four sides stay 0 together.
        if (!area) throw System::NullReferenceException("SdkDeviceService.GetSafeRectArea, the platform gave no area");
        bottom = area->Bottom;
        left = area->Left;
        right = area->Right;
        top = area->Top;
        return 0;
    });
}

void SdkDeviceService::SaveImageToPhoto(const Text& path) {
    Operations::SyncVoid(Label("SaveImageToPhoto"), [&] { GetProvider()->SaveImageToPhoto(path); });
}

void SdkDeviceService::CopyClipboard(const Text& data) {
    Operations::SyncVoid(Label("CopyClipboard"), [&] { GetProvider()->CopyClipboard(data); });
}

void SdkDeviceService::SetMemoryWarningMonitor(System::Action<> warningMonitor) {
    Operations::SyncVoid(Label("SetMemoryWarningMonitor"), [&] {
        System::Action<> relayed;
        // An empty monitor stays empty on its way to the platform; wrapping it would pass a
        // delegate that looks set but has nothing to call.
        if (warningMonitor) relayed = System::Action<>([warningMonitor] { MainThreadRelay::Call(warningMonitor); });
        GetProvider()->SetMemoryWarningMonitor(relayed);
    });
}

void SdkDeviceService::CheckiOSPermissionGranted(const Text& type, PermissionCallback callback) {
    // Only the answer 1 means granted; 0, 2 or -1 all arrive as false. A null type is written as
    // empty in the label, but the platform still receives the null.
    AsyncCall<CodesAt::First, int32_t, PermissionCallback, std::tuple<bool>>{
        Label("CheckiOSPermissionGranted, type:") + type.value_or(""), std::move(callback), {false},
        [](const int32_t& answer) { return std::optional<std::tuple<bool>>(std::tuple<bool>(answer == 1)); }, nullptr}
        .Run([&] { return GetProvider()->CheckIOSPermissionGranted(type); });
}

void SdkDeviceService::IsMuted(MutedCallback callback) {
    // The codes follow the value here, giving (muted, code, subCode), the reverse of
    // CheckiOSPermissionGranted. The neutral answer is false.
    AsyncCall<CodesAt::Last, bool, MutedCallback, std::tuple<bool>>{
        Label("IsMuted"), std::move(callback), {false},
        [](const bool& muted) { return std::optional<std::tuple<bool>>(std::tuple<bool>(muted)); }, nullptr}
        .Run([&] { return GetProvider()->IsMuted(); });
}

void SdkDeviceService::ShowAuthorizeIDFAView(AuthorizeCallback callback) {
    try {
        Operations::EnsureMainThreadQueue();
        // Each status the platform reports arrives with codes 0 and 0. The callback is passed
        // without a move because the catch block may still need it.
        GetProvider()->ShowAuthorizeIDFAView(Operations::PostEach<int32_t>(
            callback, [](const AuthorizeCallback& done, int32_t status) { done(0, 0, status); }));
    } catch (...) {
        int code = 0;
        int subCode = 0;
        SdkHelper::CatchException(Label("ShowAuthorizeIDFAView"), std::current_exception(), code, subCode);
        // Status -1 stands for a request that could not be started, next to the codes handed to
        // CatchException.
        if (callback) callback(code, subCode, -1);
    }
}

void SdkDeviceService::RequestPermission(const Permissions& permissions, GrantedCallback callback) {
    try {
        Operations::EnsureMainThreadQueue();
        // A null list is refused before the platform is asked, and the catch block then answers
        // false. An empty list is passed on, unlike in IsPermissionGranted.
        if (!permissions) throw System::ArgumentNullException("SdkDeviceService.RequestPermission, permissions is null");
        GetProvider()->RequestPermission(
            permissions, Operations::PostEach<Brenn::Base::Boxed::CrossBool>(
                             callback, [](const GrantedCallback& done, const Brenn::Base::Boxed::CrossBool& granted) {
                                 done(granted.Value);
                             }));
    } catch (...) {
        SdkHelper::CatchException(Label("RequestPermission"), std::current_exception());
        if (callback) callback(false);
    }
}

namespace {

// GetOAID and GetAAID: an identifier per listener call; a call that cannot
// be made answers an empty identifier at once, so no caller waits forever.
template <class Start>
void AskIdentifier(const std::string& label, const SdkDeviceService::IdCallback& callback, Start start) {
    try {
        Operations::EnsureMainThreadQueue();
        // Start receives the finished listener, so GetOAID and GetAAID differ only in the platform
        // method they call with it.
        start(Operations::PostEach<std::optional<std::string>>(
            callback, [](const SdkDeviceService::IdCallback& done, const std::optional<std::string>& id) {
                done(id.value_or(""));
            }));
    } catch (...) {
        SdkHelper::CatchException(label, std::current_exception());
        // The script cannot tell this answer from a null identifier, which also arrives as an
        // empty text.
        if (callback) callback(std::string());
    }
}

} // namespace

void SdkDeviceService::GetOAID(IdCallback callback) {
    // GetProvider is called within start, hence inside AskIdentifier's try block, so a failing
    // selection still answers the callback.
    AskIdentifier(Label("GetOAID"), callback, [&](const auto& listener) { GetProvider()->GetOaid(listener); });
}

void SdkDeviceService::GetAAID(IdCallback callback) {
    AskIdentifier(Label("GetAAID"), callback, [&](const auto& listener) { GetProvider()->GetAaid(listener); });
}

} // namespace Marlo
