#pragma once
// Text and integer values of the in-process SDK in the engine's player
// preferences. Never forces the store to disk: it persists on its own
// schedule (on pause and quit).

#include <string>
#include <string_view>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools {

class BrennCacheTool {
public:
    // "" when nothing (or a non-text value) is stored under the key.
    static std::string GetString(std::string_view key);
    // Replaces an earlier value. Text that is not valid UTF-8 is refused with
    // System::ArgumentException (the store could not save it).
    static void SetString(std::string_view key, std::string_view value);
    // 0 when nothing (or a non-integer value) is stored under the key.
    static int GetInt(std::string_view key);
    static void SetInt(std::string_view key, int value);
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools
