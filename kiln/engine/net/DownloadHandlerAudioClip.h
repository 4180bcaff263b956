#pragma once
// DownloadHandlerAudioClip: keeps the body and, when the transfer succeeded,
// makes an AudioClip of the encoded bytes (the engine's clip keeps them
// encoded). The data must be of the asked type: Ogg Vorbis or WAV data is
// recognised by its headers, and data of another type than asked fails the
// request with a DataProcessingError. AudioType::Unknown takes any data.
// The clip is named after the last path segment of the URL.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/net/DownloadHandler.h"

#include <string>

namespace KilnEngine::Networking {

class WebRequest;

class DownloadHandlerAudioClip : public DownloadHandler {
public:
    DownloadHandlerAudioClip(std::string url, AudioType audioType) : m_Url(std::move(url)), m_AudioType(audioType) {}

    AudioType audioType() const noexcept { return m_AudioType; }
    // The clip; null until the transfer succeeded, and null when the data
    // was refused.
    Ref<AudioClip> audioClip() const { return m_Clip; }

    static Ref<AudioClip> GetContent(const WebRequest& request);

protected:
    void OnCompleteContent() override;

private:
    std::string m_Url;
    AudioType m_AudioType;
    Ref<AudioClip> m_Clip;
};

} // namespace KilnEngine::Networking
