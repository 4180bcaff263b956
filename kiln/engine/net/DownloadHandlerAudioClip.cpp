/*
 * Turns a finished download into an audio clip once the encoded data is confirmed to be of the
 * asked type. A mismatch is recorded with SetError and leaves the clip null.
 */
#include "kiln/engine/net/DownloadHandlerAudioClip.h"

#include "kiln/engine/net/WebRequest.h"

namespace KilnEngine::Networking {

namespace {

const char* TypeText(AudioType type) {
    switch (type) {
    case AudioType::OggVorbis: return "Ogg Vorbis";
    case AudioType::Wav: return "WAV";
    default: return "unknown";
    }
}

// "https://host/sfx/click.ogg?v=2" -> "click.ogg".
std::string ClipNameOf(const std::string& url) {
    const size_t end = url.find_first_of("?#");
    // Cutting the query first keeps a slash inside it from counting: "a.ogg?p=x/y" gives "a.ogg",
    // not "y". With no query, end is npos and the whole URL stays.
    const std::string path = url.substr(0, end);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void DownloadHandlerAudioClip::OnCompleteContent() {
    const AudioClipInfo info = AudioClip::ReadInfo(m_Data);
    if (m_AudioType != AudioType::Unknown && info.type != m_AudioType) {
        SetError(std::string("DownloadHandlerAudioClip: the data is not ") + TypeText(m_AudioType) + " audio (found " +
                 TypeText(info.type) + ")");
        return;
    }
    m_Clip = AudioClip::FromEncoded(ClipNameOf(m_Url), m_Data);
}

Ref<AudioClip> DownloadHandlerAudioClip::GetContent(const WebRequest& request) {
    // The cast gives null both for a request without a handler and for one with another handler
    // type.
    auto handler = std::dynamic_pointer_cast<DownloadHandlerAudioClip>(request.downloadHandler());
    return handler ? handler->audioClip() : Ref<AudioClip>{};
}

} // namespace KilnEngine::Networking
