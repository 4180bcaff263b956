#pragma once
// The platform the player runs on, numbered as the engine numbers it (the
// values reach Lua and the SDK, which compare them as integers). Retired
// values (web players, consoles of old) are left out on purpose.

#include <optional>
#include <string_view>

namespace KilnEngine {

enum class RuntimePlatform {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
    WSAPlayerX86 = 18,
    WSAPlayerX64 = 19,
    WSAPlayerARM = 20,
    PS4 = 25,
    XboxOne = 27,
    tvOS = 31,
    Switch = 32,
    Lumin = 33,
    Stadia = 34,
    CloudRendering = 35,
    GameCoreXboxSeries = 36,
    GameCoreXboxOne = 37,
    PS5 = 38,
    EmbeddedLinuxArm64 = 39,
    EmbeddedLinuxArm32 = 40,
    EmbeddedLinuxX64 = 41,
    EmbeddedLinuxX86 = 42,
    LinuxServer = 43,
    WindowsServer = 44,
    OSXServer = 45,
    QNXArm32 = 46,
    QNXArm64 = 47,
    QNXX64 = 48,
    QNXX86 = 49,
    VisionOS = 50,
};

// The enumerator's name ("Android", "IPhonePlayer"); "Unknown" for a value
// outside the enumeration (e.g. an integer cast from Lua).
const char* RuntimePlatformName(RuntimePlatform platform);

// Exact, case-sensitive match of an enumerator name; nullopt otherwise.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

// Editor values (OSXEditor, WindowsEditor, LinuxEditor).
bool IsEditorPlatform(RuntimePlatform platform);

} // namespace KilnEngine
