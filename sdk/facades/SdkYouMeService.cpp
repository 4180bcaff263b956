/*
 * Runs voice operations through one private template, Call, which takes a failure value, a
 * converter and a start function. It probes, answers with the failure value if the service is
 * absent, and otherwise starts an asynchronous call whose result is converted for the script.
 * CancelAudioMessage has no callback and goes the synchronous way instead.
 */
#include "sdk/facades/SdkYouMeService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossVoid.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::AudioInfo;
using Quillon::BrennSDK::Services::IYouMe;

bool SdkYouMeService::hasService() {
    // This facade has no DefaultProvider, so the lookup names no provider, matching the holder's
    // default service used by the calls.
    return _hasService.Has([] { return SdkService<IYouMe>::GetService(std::nullopt) != nullptr; });
}

// R is named by the caller because it cannot be deduced; the other types come from the arguments.
// Value is what the callback receives, so failure and the converter's result must both fit it.
template <class R, class Callback, class Value, class Convert, class Start>
void SdkYouMeService::Call(const char* operation, Callback callback, Value failure, Convert convert, Start start) {
    if (!hasService()) {
        // Answers before Call returns; failure is still intact here because it is moved only
        // further down.
        if (callback) callback(failure);
        return;
    }
    // Login, for example, is labelled "SdkYouMeService.Login", and its start label adds ">".
    const std::string label = std::string("SdkYouMeService.") + operation;
    // failure becomes the Neutral answer. Convert returns a filled optional even when the value
    // inside is null, so a null result counts as an answer. start is captured by reference and
    // must run before Call returns.
    AsyncCall<CodesAt::None, R, Callback, std::tuple<Value>>{
        .Label = label,
        .Done = std::move(callback),
        .Neutral = std::tuple<Value>(std::move(failure)),
        .Convert = [convert](const R& result) { return std::optional<std::tuple<Value>>(convert(result)); },
        .Errors = DeliveredErrors::Caught,
        .StartLabel = label + ">"}
        .Run([&] { return start(*Operations::Require(m_Service.Service(), IYouMe::InterfaceName)); });
}

namespace {

// CrossVoid carries no result, so completing at all counts as true; false comes only from the
// failure value.
bool Done(const CrossVoid&) { return true; }

} // namespace

void SdkYouMeService::Login(const Text& account, const Text& password, DoneCallback callback) {
    Call<CrossVoid>("Login", std::move(callback), false, &Done,
                    [&](IYouMe& service) { return service.Login(account, password); });
}

void SdkYouMeService::Logout(DoneCallback callback) {
    Call<CrossVoid>("Logout", std::move(callback), false, &Done, [](IYouMe& service) { return service.Logout(); });
}

void SdkYouMeService::StartAudioSpeech(DoneCallback callback) {
    Call<CrossVoid>("StartAudioSpeech", std::move(callback), false, &Done,
                    [](IYouMe& service) { return service.StartAudioSpeech(); });
}

// The script gets its own heap copy of the record. Null can also mean an absent service or a
// failed call, and the callback cannot tell these apart.
void SdkYouMeService::StopAudioSpeech(AudioCallback callback) {
    // A null record from the platform reaches the script as nil, as delivered.
    Call<std::optional<AudioInfo>>(
        "StopAudioSpeech", std::move(callback), std::shared_ptr<AudioInfo>(),
        [](const std::optional<AudioInfo>& info) { return info ? std::make_shared<AudioInfo>(*info) : nullptr; },
        [](IYouMe& service) { return service.StopAudioSpeech(); });
}

// With no callback, the caller learns nothing of a missing service or a failure.
void SdkYouMeService::CancelAudioMessage() {
    if (!hasService()) return;
    Operations::SyncVoid("SdkYouMeService.CancelAudioMessage>", [&] {
        Operations::Require(m_Service.Service(), IYouMe::InterfaceName)->CancelAudioMessage();
    });
}

// The text passes through unconverted, and null doubles as the failure value.
void SdkYouMeService::DownloadAudio(const Text& url, TextCallback callback) {
    Call<Text>("DownloadAudio", std::move(callback), Text(), [](const Text& text) { return text; },
               [&](IYouMe& service) { return service.DownloadAudio(url); });
}

void SdkYouMeService::StartPlayAudio(const Text& path, DoneCallback callback) {
    Call<CrossVoid>("StartPlayAudio", std::move(callback), false, &Done,
                    [&](IYouMe& service) { return service.StartPlayAudio(path); });
}

void SdkYouMeService::StopPlayAudio(DoneCallback callback) {
    Call<CrossVoid>("StopPlayAudio", std::move(callback), false, &Done,
                    [](IYouMe& service) { return service.StopPlayAudio(); });
}

} // namespace Marlo
