/*
 * Maps an unknown host platform to Windows and reports DXT5 as unavailable unconditionally.
 */
#include "foundation/helper/WebGLHelper.h"

EWebGLOperatingSystem WebGLHelper::GetOperatingSystem() {
    if (s_RuntimePlatform == EWebGLOperatingSystem::Unknow) return EWebGLOperatingSystem::Windows;
    return s_RuntimePlatform;
}

bool WebGLHelper::IsDXT5Platform() {
    return false;
}
