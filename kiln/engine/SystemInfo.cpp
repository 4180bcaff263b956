/*
 * Keeps one process-wide DeviceSettings record behind a mutex. The host replaces it whole with
 * Configure or changes single facts through setters, and both paths share the same range checks,
 * run before the lock is taken and before anything is written. Getters go through Read, which
 * copies one field out under the lock. Two facts are optional, and their getters throw when they
 * are empty.
 */
#include "kiln/engine/SystemInfo.h"

#include "kiln/base/Exceptions.h"

#include <cmath>
#include <mutex>
#include <string>
#include <thread>

namespace KilnEngine {

namespace {
// Guards what State() returns. It is not recursive, so code holding it, including a function
// passed to Read, must not call back into SystemInfo.
std::mutex g_Lock;

// Starts with the defaults of DeviceSettings on first use, so getters work before any Configure.
DeviceSettings& State() {
    static DeviceSettings settings;
    return settings;
}

void CheckBattery(float level) {
    // NaN fails both comparisons and also differs from -1, so it is rejected. Only exactly -1
    // counts as unknown: -0.5 throws.
    bool known = level >= 0.0f && level <= 1.0f;
    if (!known && level != SystemInfo::UnknownBatteryLevel) {
        throw System::ArgumentOutOfRangeException("SystemInfo, batteryLevel must be 0..1 or -1, got " +
                                                  std::to_string(level));
    }
}

void CheckNonNegative(const char* name, int value) {
    if (value < 0) {
        throw System::ArgumentOutOfRangeException(std::string("SystemInfo, ") + name + " must not be negative, got " +
                                                  std::to_string(value));
    }
}

void CheckApiLevel(const std::optional<int>& level) {
    // Empty passes, because it means the fact is unknown; 0 passes as well.
    if (level && *level < 0) {
        throw System::ArgumentOutOfRangeException("SystemInfo, androidApiLevel must not be negative, got " +
                                                  std::to_string(*level));
    }
}

void CheckRefreshRate(const std::optional<float>& hertz) {
    // Infinity and NaN both fail isfinite. Empty passes, as for the API level.
    if (hertz && !(std::isfinite(*hertz) && *hertz >= 0.0f)) {
        throw System::ArgumentOutOfRangeException("SystemInfo, displayRefreshRate must be finite and not negative, got " +
                                                  std::to_string(*hertz));
    }
}

// Stops at the first bad value, so the message names only that one. Strings, enumerations and the
// debug flag are taken as given. A new numeric field with a range needs its check here and in its
// setter, if it has one.
void Validate(const DeviceSettings& s) {
    if (s.processorCount < 1) {
        throw System::ArgumentOutOfRangeException("SystemInfo, processorCount must be at least 1, got " +
                                                  std::to_string(s.processorCount));
    }
    CheckNonNegative("systemMemorySize", s.systemMemorySize);
    CheckNonNegative("graphicsMemorySize", s.graphicsMemorySize);
    CheckNonNegative("processorFrequency", s.processorFrequency);
    CheckBattery(s.batteryLevel);
    CheckApiLevel(s.androidApiLevel);
    CheckRefreshRate(s.displayRefreshRate);
}

// T is named by the caller and F is deduced. The result is copied before the lock is released, so
// T must be a value type: a reference would let the caller read the record unlocked.
template <class T, class F>
T Read(F field) {
    std::lock_guard<std::mutex> lock(g_Lock);
    return field(State());
}
} // namespace

int DeviceSettings::DefaultProcessorCount() {
    unsigned n = std::thread::hardware_concurrency();
    // The standard library may return 0 when it can't tell. Using 1 then keeps the default
    // settings valid for Validate, which refuses a count below 1.
    return n == 0 ? 1 : static_cast<int>(n);
}

// Decided by the flags this source file is compiled with, not by those of the code that includes
// the header.
bool DeviceSettings::DefaultIsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

// A value outside the enumeration matches no case and falls through to "Unknown".
const char* DeviceTypeName(DeviceType type) {
    switch (type) {
    case DeviceType::Unknown: return "Unknown";
    case DeviceType::Handheld: return "Handheld";
    case DeviceType::Console: return "Console";
    case DeviceType::Desktop: return "Desktop";
    }
    return "Unknown";
}

// Unlike DeviceTypeName, the fallback for a stray value is "Other", since this enumeration has no
// Unknown.
const char* OperatingSystemFamilyName(OperatingSystemFamily family) {
    switch (family) {
    case OperatingSystemFamily::Other: return "Other";
    case OperatingSystemFamily::MacOSX: return "MacOSX";
    case OperatingSystemFamily::Windows: return "Windows";
    case OperatingSystemFamily::Linux: return "Linux";
    }
    return "Other";
}

void SystemInfo::Configure(const DeviceSettings& settings) {
    // Throws before the lock and the assignment, so a bad record leaves the old one whole.
    Validate(settings);
    std::lock_guard<std::mutex> lock(g_Lock);
    State() = settings;
}

// One lock covers the whole copy, so its fields belong together. Separate getter calls may fall on
// either side of a Configure.
DeviceSettings SystemInfo::Settings() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return State();
}

// The lambda takes the record by reference, so only the one field is copied, not all the settings.
std::string SystemInfo::deviceUniqueIdentifier() { return Read<std::string>([](auto& s) { return s.deviceUniqueIdentifier; }); }
std::string SystemInfo::deviceModel() { return Read<std::string>([](auto& s) { return s.deviceModel; }); }
std::string SystemInfo::deviceName() { return Read<std::string>([](auto& s) { return s.deviceName; }); }
DeviceType SystemInfo::deviceType() { return Read<DeviceType>([](auto& s) { return s.deviceType; }); }
std::string SystemInfo::operatingSystem() { return Read<std::string>([](auto& s) { return s.operatingSystem; }); }
OperatingSystemFamily SystemInfo::operatingSystemFamily() {
    return Read<OperatingSystemFamily>([](auto& s) { return s.operatingSystemFamily; });
}
int SystemInfo::systemMemorySize() { return Read<int>([](auto& s) { return s.systemMemorySize; }); }
int SystemInfo::graphicsMemorySize() { return Read<int>([](auto& s) { return s.graphicsMemorySize; }); }
std::string SystemInfo::graphicsDeviceName() { return Read<std::string>([](auto& s) { return s.graphicsDeviceName; }); }
std::string SystemInfo::graphicsDeviceVendor() { return Read<std::string>([](auto& s) { return s.graphicsDeviceVendor; }); }
int SystemInfo::processorCount() { return Read<int>([](auto& s) { return s.processorCount; }); }
int SystemInfo::processorFrequency() { return Read<int>([](auto& s) { return s.processorFrequency; }); }
std::string SystemInfo::processorType() { return Read<std::string>([](auto& s) { return s.processorType; }); }
float SystemInfo::batteryLevel() { return Read<float>([](auto& s) { return s.batteryLevel; }); }
int SystemInfo::androidApiLevel() {
    // The optional itself is copied under the lock, then tested outside it, so the test and the
    // value returned come from the same read.
    auto level = Read<std::optional<int>>([](auto& s) { return s.androidApiLevel; });
    if (!level) throw System::InvalidOperationException("SystemInfo.androidApiLevel, this device has no Android build version");
    return *level;
}

float SystemInfo::displayRefreshRate() {
    auto hertz = Read<std::optional<float>>([](auto& s) { return s.displayRefreshRate; });
    if (!hertz) throw System::InvalidOperationException("SystemInfo.displayRefreshRate, no default display to ask");
    return *hertz;
}

SystemLanguage SystemInfo::systemLanguage() { return Read<SystemLanguage>([](auto& s) { return s.systemLanguage; }); }
std::string SystemInfo::cultureName() { return Read<std::string>([](auto& s) { return s.cultureName; }); }
bool SystemInfo::IsDebugBuild() { return Read<bool>([](auto& s) { return s.isDebugBuild; }); }

void SystemInfo::SetDebugBuild(bool debugBuild) {
    std::lock_guard<std::mutex> lock(g_Lock);
    State().isDebugBuild = debugBuild;
}

void SystemInfo::SetDeviceUniqueIdentifier(std::string id) {
    std::lock_guard<std::mutex> lock(g_Lock);
    // The parameter is already the callee's own string, so it is moved in and no text is copied
    // while the lock is held.
    State().deviceUniqueIdentifier = std::move(id);
}

void SystemInfo::SetBatteryLevel(float level) {
    CheckBattery(level);
    std::lock_guard<std::mutex> lock(g_Lock);
    State().batteryLevel = level;
}

// Passing nullopt makes androidApiLevel() throw from then on, until a level is set again.
void SystemInfo::SetAndroidApiLevel(std::optional<int> level) {
    CheckApiLevel(level);
    std::lock_guard<std::mutex> lock(g_Lock);
    State().androidApiLevel = level;
}

void SystemInfo::SetDisplayRefreshRate(std::optional<float> hertz) {
    CheckRefreshRate(hertz);
    std::lock_guard<std::mutex> lock(g_Lock);
    State().displayRefreshRate = hertz;
}

void SystemInfo::ResetForTests() {
    std::lock_guard<std::mutex> lock(g_Lock);
    // Builds new defaults, so the processor count is asked of the machine again and a
    // SetDebugBuild override is lost.
    State() = DeviceSettings{};
}

} // namespace KilnEngine
