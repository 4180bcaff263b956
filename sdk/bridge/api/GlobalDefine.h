#pragma once
// The bridge's constants.

#include <cstdint>

namespace Wendal::Cross::Api {

struct GlobalDefine {
    // The preset object: the native service manager on the native side, an
    // optional preset program object in the local registry.
    static constexpr int64_t REF_PRESET = -1;
    // A reference object not yet assigned.
    static constexpr int64_t REF_DEFAULT = -10000;
    // Kind of a reference to a program object.
    static constexpr const char* TYPE_ENGINE = "engine";
    // Kind of objects that live on the native side; the program never reads it.
    static constexpr const char* TYPE_NATIVE = "remotePlatform";
};

} // namespace Wendal::Cross::Api
