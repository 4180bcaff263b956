#pragma once
// The display as the game sees it: size in pixels, density, orientation,
// the safe area (the part not covered by notches and rounded corners) and
// the sleep timeout. The host reports changes through the setters; defaults
// describe a 750x1334 portrait phone at 326 dpi. Any thread may read.

#include "kiln/engine/math/Rect.h"

namespace KilnEngine {

enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    Landscape = LandscapeLeft,
    LandscapeRight = 4,
    AutoRotation = 5,
};

const char* ScreenOrientationName(ScreenOrientation orientation);

// Values for Screen::SetSleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static constexpr int DefaultWidth = 750;
    static constexpr int DefaultHeight = 1334;
    static constexpr float DefaultDpi = 326.0f;

    static int width();
    static int height();
    static float dpi();
    static ScreenOrientation orientation();
    // Pixels, origin bottom-left; the full screen unless the host set one.
    static Rect safeArea();
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);
    // What the game asks of the display: here the screen takes that size
    // (as SetSize) and mode at once.
    static void SetResolution(int width, int height, bool fullScreen);

    // Host/test feed. Bad values throw System::ArgumentOutOfRangeException and
    // change nothing. A new size resets the safe area to the full screen
    // (the host reports the new safe area after it).
    static void SetSize(int width, int height);
    // Must be finite, non-negative in size and inside the screen.
    static void SetSafeArea(const Rect& area);
    static void SetOrientation(ScreenOrientation orientation);
    // 0 means unknown, as on devices that don't tell.
    static void SetDpi(float dpi);

    static void ResetForTests();
};

} // namespace KilnEngine
