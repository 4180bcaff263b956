#pragma once
// Facts about the device the player runs on. On a phone the host fills them
// from the OS at start (Configure); headless runs and tests get the defaults
// below, which describe a plausible mid-range handset. Any thread may read.

#include "kiln/engine/SystemLanguage.h"

#include <optional>
#include <string>

namespace KilnEngine {

enum class DeviceType { Unknown = 0, Handheld = 1, Console = 2, Desktop = 3 };

// Desktop families only; phones report Other, as the engine does.
enum class OperatingSystemFamily { Other = 0, MacOSX = 1, Windows = 2, Linux = 3 };

const char* DeviceTypeName(DeviceType type);
const char* OperatingSystemFamilyName(OperatingSystemFamily family);

struct DeviceSettings {
    // Stable across runs so saved bindings keyed by it survive restarts.
    std::string deviceUniqueIdentifier = "6b696c6e2d6465766963652d30303031";
    std::string deviceModel = "KilnDevice";
    std::string deviceName = "Kiln Phone";
    DeviceType deviceType = DeviceType::Handheld;
    std::string operatingSystem = "Android OS 13 / API-33";
    OperatingSystemFamily operatingSystemFamily = OperatingSystemFamily::Other;
    int systemMemorySize = 4096;   // MB
    int graphicsMemorySize = 1024; // MB
    std::string graphicsDeviceName = "Kiln Software Renderer";
    std::string graphicsDeviceVendor = "Kiln";
    int processorCount = DefaultProcessorCount();
    int processorFrequency = 2400; // MHz
    std::string processorType = "ARM64 FP ASIMD AES";
    float batteryLevel = 1.0f;     // 0..1, or -1 when the device can't tell
    SystemLanguage systemLanguage = SystemLanguage::ChineseSimplified;
    std::string cultureName = "zh-CN";
    bool isDebugBuild = DefaultIsDebugBuild();
    // Facts an Android device answers through its Java side: the build's
    // SDK level (android.os.Build$VERSION.SDK_INT) and the refresh rate of
    // the current activity's default display. Empty: the device can't answer
    // (not Android, no activity yet), and asking throws.
    std::optional<int> androidApiLevel = 33;
    std::optional<float> displayRefreshRate = 60.0f; // Hz

    // Hardware threads of this machine (at least 1).
    static int DefaultProcessorCount();
    // True when the engine library was built without NDEBUG.
    static bool DefaultIsDebugBuild();
};

class SystemInfo {
public:
    static constexpr float UnknownBatteryLevel = -1.0f;

    // Replaces every fact. Throws System::ArgumentOutOfRangeException for a
    // processor count below 1, a negative memory size or frequency, a
    // battery level outside 0..1 (other than -1), a negative API level or a
    // negative or non-finite refresh rate; nothing changes then.
    static void Configure(const DeviceSettings& settings);
    static DeviceSettings Settings();

    static std::string deviceUniqueIdentifier();
    static std::string deviceModel();
    static std::string deviceName();
    static DeviceType deviceType();
    static std::string operatingSystem();
    static OperatingSystemFamily operatingSystemFamily();
    static int systemMemorySize();
    static int graphicsMemorySize();
    static std::string graphicsDeviceName();
    static std::string graphicsDeviceVendor();
    static int processorCount();
    static int processorFrequency();
    static std::string processorType();
    static float batteryLevel();
    // Throw System::InvalidOperationException when the fact is unknown.
    static int androidApiLevel();
    static float displayRefreshRate();

    // Language and culture live here only; Application::systemLanguage() reads them.
    static SystemLanguage systemLanguage();
    static std::string cultureName();

    // Debug-build flag the log layer reads (prints extra detail in debug builds).
    static bool IsDebugBuild();
    static void SetDebugBuild(bool debugBuild);

    static void SetDeviceUniqueIdentifier(std::string id);
    static void SetBatteryLevel(float level);
    // Empty makes the fact unknown; range rules as for Configure.
    static void SetAndroidApiLevel(std::optional<int> level);
    static void SetDisplayRefreshRate(std::optional<float> hertz);

    static void ResetForTests();
};

} // namespace KilnEngine
