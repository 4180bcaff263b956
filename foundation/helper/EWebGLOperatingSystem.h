#pragma once
// Host operating system of a web build, numbered as scripts see it.

#include <cstdint>

enum class EWebGLOperatingSystem : int32_t {
    Unknow = -1,
    Android = 0,
    iOS = 1,
    OpenHarmony = 2,
    Windows = 3,
    MacOs = 4,
    Others = 99,
};
