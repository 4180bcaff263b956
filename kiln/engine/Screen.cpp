/*
 * Keeps one process-wide display record behind a mutex and serves it through static accessors.
 * Width and height are also mirrored in two atomics, so their getters skip the lock that the other
 * getters take. Setters that check their input do so before the first write, so a throw leaves the
 * record as it was. The safe area is checked against the current size and dropped by a new one, so
 * the size has to be set first and the area after it.
 */
#include "kiln/engine/Screen.h"

#include "kiln/base/Exceptions.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

namespace KilnEngine {

namespace {
// ResetForTests assigns a fresh State{}, so a field added here needs its default here to be reset
// with the rest.
struct State {
    int width = Screen::DefaultWidth;
    int height = Screen::DefaultHeight;
    float dpi = Screen::DefaultDpi;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    std::optional<Rect> safeArea; // unset: the full screen
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = true;
};

// Guards what Current() returns. The mutex is not recursive: code holding it must not call a
// Screen method that locks, which is why SetResolution takes no lock of its own.
std::mutex g_Lock;
// Copies of the size for lock-free reads (the canvases look every frame).
std::atomic<int> g_Width{Screen::DefaultWidth};
std::atomic<int> g_Height{Screen::DefaultHeight};

// Built on the first call, which the language makes thread-safe; use of the returned reference
// still needs g_Lock.
State& Current() {
    static State state;
    return state;
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}
} // namespace

// Landscape shares its value with LandscapeLeft, so it prints as "LandscapeLeft". A number cast
// from outside the enumeration matches no case and reaches the last return.
const char* ScreenOrientationName(ScreenOrientation orientation) {
    switch (orientation) {
    case ScreenOrientation::Unknown: return "Unknown";
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}

// Each load is atomic alone, not as a pair with height(): during a turn from 750x1334 to 1334x750
// a reader may briefly see 1334x1334.
int Screen::width() { return g_Width.load(std::memory_order_relaxed); }

int Screen::height() { return g_Height.load(std::memory_order_relaxed); }

float Screen::dpi() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return Current().dpi;
}

ScreenOrientation Screen::orientation() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return Current().orientation;
}

Rect Screen::safeArea() {
    std::lock_guard<std::mutex> lock(g_Lock);
    const State& s = Current();
    if (s.safeArea) return *s.safeArea;
    // Worked out at each read, so an unset area follows the size: 750x1334 gives (0, 0, 750,
    // 1334).
    return Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}

int Screen::sleepTimeout() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return Current().sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout) {
    // SystemSetting (-2) is the lowest value let through, so -1 and 0 pass and -3 throws.
    if (timeout < SleepTimeout::SystemSetting) {
        throw System::ArgumentOutOfRangeException("Screen.SetSleepTimeout, expected seconds, NeverSleep (-1) or "
                                                  "SystemSetting (-2), got " + std::to_string(timeout));
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().sleepTimeout = timeout;
}

bool Screen::fullScreen() {
    std::lock_guard<std::mutex> lock(g_Lock);
    return Current().fullScreen;
}

void Screen::SetFullScreen(bool fullScreen) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().fullScreen = fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    // The size goes first because it can throw; the full-screen flag is then still untouched.
    SetSize(width, height);
    SetFullScreen(fullScreen);
}

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw System::ArgumentOutOfRangeException("Screen.SetSize, size must be positive, got " +
                                                  std::to_string(width) + "x" + std::to_string(height));
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    State& s = Current();
    s.width = width;
    s.height = height;
    // The old area may not fit the new size: one 1290 high fits a 1334 high screen but not a 750
    // high one.
    s.safeArea.reset();
    g_Width.store(width, std::memory_order_relaxed);
    g_Height.store(height, std::memory_order_relaxed);
}

void Screen::SetSafeArea(const Rect& area) {
    // Locked before the check, since the bounds come from the current size and a SetSize between
    // check and store could make the result stale.
    std::lock_guard<std::mutex> lock(g_Lock);
    State& s = Current();
    bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                  std::isfinite(area.height);
    // Touching the edge is allowed: on 750x1334, y 44 with height 1290 ends at 1334 and passes,
    // while y 45 fails. An empty area passes too.
    bool inside = finite && area.width >= 0.0f && area.height >= 0.0f && area.x >= 0.0f && area.y >= 0.0f &&
                  area.x + area.width <= static_cast<float>(s.width) &&
                  area.y + area.height <= static_cast<float>(s.height);
    if (!inside) {
        throw System::ArgumentOutOfRangeException("Screen.SetSafeArea, " + Describe(area) + " is not inside the " +
                                                  std::to_string(s.width) + "x" + std::to_string(s.height) +
                                                  " screen");
    }
    s.safeArea = area;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().orientation = orientation;
}

void Screen::SetDpi(float dpi) {
    // NaN needs the isfinite test, because NaN < 0 is false.
    if (!std::isfinite(dpi) || dpi < 0.0f) {
        throw System::ArgumentOutOfRangeException("Screen.SetDpi, expected a finite non-negative value, got " +
                                                  std::to_string(dpi));
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().dpi = dpi;
}

void Screen::ResetForTests() {
    std::lock_guard<std::mutex> lock(g_Lock);
    // The record and both atomics must go back together, as width() and height() read only the
    // atomics.
    Current() = State{};
    g_Width.store(Screen::DefaultWidth, std::memory_order_relaxed);
    g_Height.store(Screen::DefaultHeight, std::memory_order_relaxed);
}

} // namespace KilnEngine
