#pragma once
// Networking::HttpResult: the outcome of one HTTP exchange of HttpHelper,
// a plain record. A new record has StatusCode -1 and every other field
// empty, false or 0.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Texture2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Networking {

class HttpResult {
public:
    static constexpr const char* TypeName = "Networking.HttpResult";
    static constexpr int32_t kNoStatus = -1;
    // Index when no URL of a multi-address fetch could be used.
    static constexpr int32_t kNoIndex = -1;

    // The exchange succeeded (what counts depends on the form).
    bool OK = false;
    // Empty on success.
    std::string Err;
    // The body as bytes (by-URL text, bytes and post forms, on success).
    std::vector<uint8_t> Data;
    // Elapsed milliseconds, the host resolution included where there was one.
    int32_t DurationMillis = 0;
    std::string FilePath;
    std::string Host;
    // Position of the answering URL in a multi-address fetch.
    int32_t Index = 0;
    // The address the request went to (by-address form only).
    std::string Ip;
    // Bytes of the body (text forms).
    int32_t Size = 0;
    // -1 when no response arrived or the request went by URL.
    int32_t StatusCode = kNoStatus;
    std::string Text;
    KilnEngine::Ref<KilnEngine::Texture2D> Tex2D;
    // The URL as the caller gave it.
    std::string Url;

    // The network answered at all: OK, or a status was received. The
    // argument is not used.
    bool IsNetConnected(int32_t timeoutMillis = 0) const;

    // Indented JSON with the property names as keys (Data as Base64, Tex2D
    // as the texture's name, null when absent); the type name when the
    // record can't be written (text that is not UTF-8).
    std::string ToString() const;
};

} // namespace Networking
