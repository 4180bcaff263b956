#pragma once
// How a canvas is drawn: over everything in screen space, in screen space at
// a distance in front of a camera, or as a plane in the world.

namespace KilnEngine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

} // namespace KilnEngine
