#include "sdk/core/errors/UCenterError.h"

#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

// Shortest trace id the centre sends that is taken as real; shorter ones are
// placeholders.
constexpr size_t MinTrackIdLength = 2;

// Length in UTF-16 units, as the user centre counts characters.
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) == 0x80) continue; // continuation byte
        units += byte >= 0xF0 ? 2 : 1;       // four-byte sequences need a surrogate pair
    }
    return units;
}

} // namespace

UCenterError UCenterError::CreatUenterError(int32_t code, const std::optional<std::string>& msg) {
    UCenterError error(code);
    error.Message = msg;
    error.SubMsg = msg;
    return error;
}

UCenterError UCenterError::CreatUenterError(int32_t code, const std::optional<std::string>& msg,
                                            const std::optional<std::string>& trackId) {
    UCenterError error = CreatUenterError(code, msg);
    if (trackId && Utf16Length(*trackId) >= MinTrackIdLength) error.TraceId = trackId;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
