// Networking as scripts see it: the result record HttpResult (a value:
// constructor, every property read and write, IsNetConnected, ToString);
// HttpHelper with every request form, the multi-address fetches, host
// resolution, TryGetHost (host and error as extra results), IsIpV4 and the
// properties HttpDnsService, ReportMgr and KwrMgr, the `host` of
// GetTextByUrl, GetFileByUrl and GetTextureByUrl and the `isForced` of the
// resolutions left out at will; and KWRFileDownloader's EnqueueTask and
// MaxDownloadTask. NetworkManager has a registration of its own.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"
#include "luabind/ValueClasses.h"

#include "client/download/KWRFileDownloader.h"
#include "client/networking/HttpHelper.h"
#include "client/networking/HttpResult.h"
#include "client/report/ReportManager.h"
#include "client/web/KWRManager.h"

#include "luart/LuaClassView.h"
#include "luart/LuaOutParam.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"

#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Networking::HttpHelper;
using Networking::HttpResult;
using LuaInterface::LuaCheck;
using Callback = HttpHelper::HttpCallback;
using Urls = std::vector<std::string>;

// A text that may be left out or nil: empty then.
std::string OptionalText(lua_State* L, int idx) {
    // lua_isnoneornil is true both for a missing argument and for an explicit nil, so LuaCheck
    // sees only a value that was really passed. A value of another type still goes through
    // LuaCheck and is not silently turned into an empty text.
    return lua_isnoneornil(L, idx) ? std::string() : LuaCheck<std::string>(L, idx);
}
// Leaving the flag out, passing nil and passing false all give false, so the function called
// cannot tell them apart.
bool OptionalFlag(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? false : LuaCheck<bool>(L, idx); }

// Serves calls with four and with five arguments. Slot 5 is read through OptionalText, so a call
// with four hands on an empty host. It returns 0 because it leaves no results for Lua.
int GetTextByUrl(lua_State* L) {
    // Each argument is read in a statement of its own, so the checks run in the order 1 to 4. C++
    // does not fix the order in which the arguments of one call are evaluated, so reading them
    // inside the call would leave open which bad argument is met first.
    const std::string url = LuaCheck<std::string>(L, 1);
    const Callback callback = LuaCheck<Callback>(L, 2);
    const int32_t request = LuaCheck<int32_t>(L, 3);
    const int32_t readWrite = LuaCheck<int32_t>(L, 4);
    HttpHelper::GetTextByUrl(url, callback, request, readWrite, OptionalText(L, 5));
    return 0;
}

// Fn is a template argument, so each instantiation is a plain function taking a lua_State* that
// can be registered without any stored state. The parameter type spells out the whole signature,
// and a function with other parameters does not compile here. The path takes slot 2, which moves
// everything after it up by one compared with GetTextByUrl: the callback is 3 and the host is 6.
template <void (*Fn)(const std::string&, const std::string&, Callback, int32_t, int32_t, const std::string&)>
int UrlPathFormWithHost(lua_State* L) {
    const std::string url = LuaCheck<std::string>(L, 1);
    const std::string path = LuaCheck<std::string>(L, 2);
    const Callback callback = LuaCheck<Callback>(L, 3);
    const int32_t request = LuaCheck<int32_t>(L, 4);
    const int32_t readWrite = LuaCheck<int32_t>(L, 5);
    Fn(url, path, callback, request, readWrite, OptionalText(L, 6));
    return 0;
}

// Shared by ResolveHost and ResolveUrl, whose signatures are the same; whether the target is a
// host or a URL depends on Fn alone. A call with (target, callback) ends as Fn(target, callback,
// false).
template <void (*Fn)(const std::string&, CustomSdk::HttpDnsResultCallback, bool)>
int ResolveOne(lua_State* L) {
    const std::string target = LuaCheck<std::string>(L, 1);
    const CustomSdk::HttpDnsResultCallback callback = LuaCheck<CustomSdk::HttpDnsResultCallback>(L, 2);
    Fn(target, callback, OptionalFlag(L, 3));
    return 0;
}

// Kept apart from ResolveOne because both the first argument, a list of texts, and the callback
// type differ. The optional flag is handled the same way.
int ResolveUrls(lua_State* L) {
    const Urls urls = LuaCheck<Urls>(L, 1);
    const HttpHelper::HttpDnsResultsCallback callback = LuaCheck<HttpHelper::HttpDnsResultsCallback>(L, 2);
    HttpHelper::ResolveUrls(urls, callback, OptionalFlag(L, 3));
    return 0;
}

// Lua has no reference parameters, so the two texts that HttpHelper fills come back as further
// results after the flag, in the order ok, host, err. The count check is made for 3 although only
// slot 1 is read.
int TryGetHost(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 3);
    const std::string url = LuaCheck<std::string>(L, 1);
    LuaInterface::LuaOut<std::string> host;
    LuaInterface::LuaOut<std::string> err;
    // The call has to come before LuaReturn, since it writes into host.Value and err.Value. A
    // false result takes no separate path: the same three values are returned either way.
    const bool ok = HttpHelper::TryGetHost(url, host.Value, err.Value);
    return LuaInterface::LuaReturn(L, ok, host, err);
}

using ListForm = void (*)(const Urls&, Callback, int32_t, int32_t, bool);
using PathForm = void (*)(const Urls&, const std::string&, Callback, int32_t, int32_t, bool);

// Expects the Networking module to be open already, as BindNetworking leaves it. The calls between
// BeginClass and EndClass name no module, so they depend on what is open in the state at that
// moment.
void BindHttpResult(LuaInterface::LuaState& state) {
    state.BeginClass<HttpResult>("HttpResult", LuaInterface::LuaState::kRootClassName);
    Constructor<HttpResult>(state);
    // The literal is the name scripts use and the member pointer is the C++ side. The two are
    // independent: renaming the C++ member leaves scripts untouched, while changing the literal
    // breaks every script that uses it.
    Field<"OK", &HttpResult::OK>(state);
    Field<"Err", &HttpResult::Err>(state);
    Field<"Data", &HttpResult::Data>(state);
    Field<"DurationMillis", &HttpResult::DurationMillis>(state);
    Field<"FilePath", &HttpResult::FilePath>(state);
    Field<"Host", &HttpResult::Host>(state);
    Field<"Index", &HttpResult::Index>(state);
    Field<"Ip", &HttpResult::Ip>(state);
    Field<"Size", &HttpResult::Size>(state);
    Field<"StatusCode", &HttpResult::StatusCode>(state);
    Field<"Text", &HttpResult::Text>(state);
    Field<"Tex2D", &HttpResult::Tex2D>(state);
    Field<"Url", &HttpResult::Url>(state);
    Method<"IsNetConnected", &HttpResult::IsNetConnected>(state);
    Method<"ToString", &HttpResult::ToString>(state);
    LuaInterface::RegToString<HttpResult>(state);
    state.EndClass();
}

void BindHttpHelper(LuaInterface::LuaState& state) {
    using H = HttpHelper;
    // Opened as a static library and not as a class: no constructor is bound, and the functions
    // are called without an instance. It must be closed by EndStaticLibs, not by EndClass.
    state.BeginStaticLibs("HttpHelper");
    Function<"GetText", &H::GetText>(state);
    Function<"Get", &H::Get>(state);
    Function<"GetBytes", &H::GetBytes>(state);
    Function<"GetFile", &H::GetFile>(state);
    Function<"GetTexture", &H::GetTexture>(state);
    Function<"Post", &H::Post>(state);
    Function<"UploadBytes", &H::UploadBytes>(state);
    Function<"UploadFile", &H::UploadFile>(state);
    Function<"Report", &H::Report>(state);

    // The bounds have to agree with what the handler reads: 4 is its last required slot and 5 the
    // optional one. If the handler gains an argument, the range must change with it.
    Overloaded<"GetTextByUrl", "Networking.HttpHelper.GetTextByUrl", RangeForm<4, 5, &GetTextByUrl>>(state);
    Function<"GetByUrl", &H::GetByUrl>(state);
    Function<"GetBytesByUrl", &H::GetBytesByUrl>(state);
    // The range is one higher than for GetTextByUrl because of the extra path argument: five
    // required, the host as sixth.
    Overloaded<"GetFileByUrl", "Networking.HttpHelper.GetFileByUrl",
               RangeForm<5, 6, &UrlPathFormWithHost<&H::GetFileByUrl>>>(state);
    Overloaded<"GetTextureByUrl", "Networking.HttpHelper.GetTextureByUrl",
               RangeForm<5, 6, &UrlPathFormWithHost<&H::GetTextureByUrl>>>(state);
    Function<"PostByUrl", &H::PostByUrl>(state);
    Function<"UploadBytesByUrl", &H::UploadBytesByUrl>(state);
    Function<"UploadFileByUrl", &H::UploadFileByUrl>(state);
    Function<"ReportByUrl", &H::ReportByUrl>(state);

    Function<"GetTextByIp", &H::GetTextByIp>(state);
    Function<"GetByIp", &H::GetByIp>(state);
    Function<"ReportByIp", &H::ReportByIp>(state);
    Function<"GetBytesByIp", &H::GetBytesByIp>(state);
    Function<"GetFileByIp", &H::GetFileByIp>(state);
    Function<"GetTextureByIp", &H::GetTextureByIp>(state);
    Function<"PostByIp", &H::PostByIp>(state);
    Function<"UploadBytesByIp", &H::UploadBytesByIp>(state);
    Function<"UploadFileByIp", &H::UploadFileByIp>(state);
    Function<"GetTextExtra", &H::GetTextExtra>(state);

    // The casts pick one overload each, since the bare name of an overloaded function is ambiguous
    // as a template argument. PathForm has six parameters and ListForm five; the text in slot 2 is
    // the difference.
    Overloaded<"GetTextParallel", "Networking.HttpHelper.GetTextParallel",
               StaticForm<static_cast<PathForm>(&H::GetTextParallel)>,
               StaticForm<static_cast<ListForm>(&H::GetTextParallel)>>(state);
    Overloaded<"GetTextSerial", "Networking.HttpHelper.GetTextSerial",
               StaticForm<static_cast<PathForm>(&H::GetTextSerial)>,
               StaticForm<static_cast<ListForm>(&H::GetTextSerial)>>(state);
    Function<"GetTextByUrls", &H::GetTextByUrls>(state);
    Function<"GetTextByIps", &H::GetTextByIps>(state);

    // Target and callback are required and slot 3 is optional, hence 2 to 3. ResolveUrls below has
    // the same range but its own handler.
    Overloaded<"ResolveHost", "Networking.HttpHelper.ResolveHost", RangeForm<2, 3, &ResolveOne<&H::ResolveHost>>>(state);
    Overloaded<"ResolveUrl", "Networking.HttpHelper.ResolveUrl", RangeForm<2, 3, &ResolveOne<&H::ResolveUrl>>>(state);
    Overloaded<"ResolveUrls", "Networking.HttpHelper.ResolveUrls", RangeForm<2, 3, &ResolveUrls>>(state);
    Function<"SetPreResolveHosts", &H::SetPreResolveHosts>(state);
    Function<"InitHttpDns", &H::InitHttpDns>(state);
    // Bound with its handwritten handler because of the two output texts.
    Custom<"TryGetHost", &TryGetHost>(state);
    Function<"IsIpV4", &H::IsIpV4>(state);
    // The template argument is an address fixed at compile time, not the value held at the time of
    // binding.
    StaticProperty<"HttpDnsService", &H::HttpDnsService>(state);
    StaticProperty<"ReportMgr", &H::ReportMgr>(state);
    StaticProperty<"KwrMgr", &H::KwrMgr>(state);
    state.EndStaticLibs();
}

} // namespace

// Opens the module once for everything below, so both helpers must run before the closing
// EndModule.
void BindNetworking(LuaInterface::LuaState& state) {
    state.BeginModule("Networking");
    BindHttpResult(state);
    BindHttpHelper(state);

    using Networking::KWRFileDownloader;
    (void)KilnEngine::TypeOf<KWRFileDownloader>();
    // The base is given as a type here, while HttpResult names the root class. No constructor is
    // bound, so this registration gives scripts no way to create a downloader.
    state.BeginClass<KWRFileDownloader, KilnEngine::MonoBehaviour>("KWRFileDownloader");
    Method<"EnqueueTask", &KWRFileDownloader::EnqueueTask>(state);
    Field<"MaxDownloadTask", &KWRFileDownloader::MaxDownloadTask>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
