#pragma once
// SDK telemetry: the running platform's name as the log gateway and the
// device service report it.

#include "kiln/engine/RuntimePlatform.h"

#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class BigDataEventHelper {
public:
    // Name of KilnEngine::Application::platform().
    static std::string GetPlatform();
    // "OS X" (macOS player or editor), "Windows" (player or editor), "iOS",
    // "Android", "Linux" (player or editor), "WebGL", "Xbox" (Xbox One),
    // "Switch"; any other platform by its enumerator name (a value outside the
    // enumeration by its number).
    static std::string GetPlatform(KilnEngine::RuntimePlatform platform);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
