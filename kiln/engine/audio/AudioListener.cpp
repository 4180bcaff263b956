/*
 * Clamps the shared master volume, testing for NaN first because std::clamp would pass it through.
 */
#include "kiln/engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

void AudioListener::set_volume(float value) {
    if (!std::isnan(value)) s_Volume = std::clamp(value, 0.0f, 1.0f);
}

} // namespace KilnEngine
