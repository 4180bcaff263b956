#pragma once
// How a looping tween starts its next loop: Restart from the start value,
// Yoyo back and forth (every second loop runs backwards), Incremental from
// where the last loop ended, by the same change again.

#include <cstdint>

namespace KilnEngine::Tweening {

enum class LoopType : int32_t { Restart = 0, Yoyo = 1, Incremental = 2 };

} // namespace KilnEngine::Tweening
