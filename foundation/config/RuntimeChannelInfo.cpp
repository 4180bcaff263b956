/*
 * Loads the packaged channel record on first request and hands out that one shared copy
 * afterwards, substituting a platform-dependent record when the text can't be read or parsed.
 */
#include "foundation/config/RuntimeChannelInfo.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/StreamingAssets.h"

std::shared_ptr<RuntimeChannelInfo> RuntimeChannelInfo::current() {
    if (s_Current) return s_Current;
    std::optional<RuntimeChannelInfo> record;
    if (std::optional<std::string> text = KilnEngine::StreamingAssets::ReadAllText(kFileName)) {
        record = System::Json::TryParse<RuntimeChannelInfo>(*text);
    }
    // Both failures leave record empty, and the fallback is kept like a loaded record, so the file
    // isn't tried again until ResetForTests.
    s_Current = std::make_shared<RuntimeChannelInfo>(record ? std::move(*record) : Fallback());
    return s_Current;
}

RuntimeChannelInfo RuntimeChannelInfo::Fallback() {
    RuntimeChannelInfo record;
    record.channelName = KilnEngine::Application::platform() == KilnEngine::RuntimePlatform::IPhonePlayer
                             ? kIosChannelName
                             : kDefaultChannelName;
    record.ossBucket = kDefaultOssBucket;
    return record;
}

void RuntimeChannelInfo::ResetForTests() {
    s_Current.reset();
}
