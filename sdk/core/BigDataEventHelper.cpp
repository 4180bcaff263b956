#include "sdk/core/BigDataEventHelper.h"

#include "kiln/engine/Application.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

using KilnEngine::RuntimePlatform;

std::string BigDataEventHelper::GetPlatform() { return GetPlatform(KilnEngine::Application::platform()); }

std::string BigDataEventHelper::GetPlatform(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer: return "OS X";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: return "Windows";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::LinuxPlayer:
    case RuntimePlatform::LinuxEditor: return "Linux";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    case RuntimePlatform::XboxOne: return "Xbox";
    case RuntimePlatform::Switch: return "Switch";
    default: break;
    }
    // A value outside the enumeration shows as its number, as enumerations format.
    std::string name = KilnEngine::RuntimePlatformName(platform);
    if (!KilnEngine::ParseRuntimePlatform(name)) return std::to_string(static_cast<int>(platform));
    return name;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
