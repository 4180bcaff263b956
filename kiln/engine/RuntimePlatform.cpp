/*
 * Converts platform values to names and back by scanning one constant table, so both directions
 * agree on each spelling. The editor test compares values directly and does not consult the table.
 */
#include "kiln/engine/RuntimePlatform.h"

#include <array>
#include <utility>

namespace KilnEngine {

namespace {
using P = RuntimePlatform;

// The size must equal the number of rows: an extra row fails to compile, while a missing one
// leaves a zeroed pair whose null name ParseRuntimePlatform would compare against.
constexpr std::array<std::pair<P, const char*>, 34> kNames{{
    {P::OSXEditor, "OSXEditor"},
    {P::OSXPlayer, "OSXPlayer"},
    {P::WindowsPlayer, "WindowsPlayer"},
    {P::WindowsEditor, "WindowsEditor"},
    {P::IPhonePlayer, "IPhonePlayer"},
    {P::Android, "Android"},
    {P::LinuxPlayer, "LinuxPlayer"},
    {P::LinuxEditor, "LinuxEditor"},
    {P::WebGLPlayer, "WebGLPlayer"},
    {P::WSAPlayerX86, "WSAPlayerX86"},
    {P::WSAPlayerX64, "WSAPlayerX64"},
    {P::WSAPlayerARM, "WSAPlayerARM"},
    {P::PS4, "PS4"},
    {P::XboxOne, "XboxOne"},
    {P::tvOS, "tvOS"},
    {P::Switch, "Switch"},
    {P::Lumin, "Lumin"},
    {P::Stadia, "Stadia"},
    {P::CloudRendering, "CloudRendering"},
    {P::GameCoreXboxSeries, "GameCoreXboxSeries"},
    {P::GameCoreXboxOne, "GameCoreXboxOne"},
    {P::PS5, "PS5"},
    {P::EmbeddedLinuxArm64, "EmbeddedLinuxArm64"},
    {P::EmbeddedLinuxArm32, "EmbeddedLinuxArm32"},
    {P::EmbeddedLinuxX64, "EmbeddedLinuxX64"},
    {P::EmbeddedLinuxX86, "EmbeddedLinuxX86"},
    {P::LinuxServer, "LinuxServer"},
    {P::WindowsServer, "WindowsServer"},
    {P::OSXServer, "OSXServer"},
    {P::QNXArm32, "QNXArm32"},
    {P::QNXArm64, "QNXArm64"},
    {P::QNXX64, "QNXX64"},
    {P::QNXX86, "QNXX86"},
    {P::VisionOS, "VisionOS"},
}};
} // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* RuntimePlatformName(RuntimePlatform platform) {
    for (const auto& [value, name] : kNames) {
        if (value == platform) return name;
    }
    return "Unknown";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (name == text) return value;
    }
    // "Unknown" has no row, so the fallback name from RuntimePlatformName ends here and does not
    // parse back.
    return std::nullopt;
}

bool IsEditorPlatform(RuntimePlatform platform) {
    return platform == P::OSXEditor || platform == P::WindowsEditor || platform == P::LinuxEditor;
}

} // namespace KilnEngine
