#pragma once
// Facts about the web build's host. The host operating system is never
// detected on this target, so it reads as Windows.

#include "foundation/helper/EWebGLOperatingSystem.h"

class WebGLHelper {
public:
    static EWebGLOperatingSystem GetOperatingSystem();
    // The web build does not use DXT5 texture variants.
    static bool IsDXT5Platform();

private:
    // Nothing assigns it: detection of the host system is not wired on any target.
    static constexpr EWebGLOperatingSystem s_RuntimePlatform = EWebGLOperatingSystem::Unknow;
};
