#pragma once
// The phases of the canvas update step, in the order they run: three layout
// phases, then the two drawing phases.

namespace KilnEngine::UI {

enum class CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4, MaxUpdateValue = 5 };

} // namespace KilnEngine::UI
