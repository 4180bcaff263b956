#pragma once
// Marlo.SdkYouMeService: voice messages through the platform's IYouMe
// service (sign in and out, record, download, play). Each call answers once
// on the main thread with its result alone (false or null on failure);
// without the service, or when the call cannot start, at once. No label
// carries an argument, so neither account nor password reaches a log.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/AudioInfo.h"
#include "sdk/core/services/IYouMe.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkYouMeService : public ISdkService {
public:
    using Text = std::optional<std::string>;
    using DoneCallback = System::Action<bool>;
    using AudioCallback = System::Action<std::shared_ptr<Quillon::BrennSDK::Services::AudioInfo>>;
    using TextCallback = System::Action<Text>;

    bool hasService();
    void Login(const Text& account, const Text& password, DoneCallback callback);
    void Logout(DoneCallback callback);
    void StartAudioSpeech(DoneCallback callback);
    void StopAudioSpeech(AudioCallback callback);
    void CancelAudioMessage();
    void DownloadAudio(const Text& url, TextCallback callback);
    void StartPlayAudio(const Text& path, DoneCallback callback);
    void StopPlayAudio(DoneCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IYouMe>& Service() { return m_Service; }

private:
    template <class R, class Callback, class Value, class Convert, class Start>
    void Call(const char* operation, Callback callback, Value failure, Convert convert, Start start);

    SdkService<Quillon::BrennSDK::Services::IYouMe> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
