#pragma once
// The public face ThreadUnzipper and MultithreadUnzipper share: the widget
// types they follow the work with and the settings of the packaged
// archive's fetch. Not copyable: running work keeps an instance's state.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

namespace Zipping {

class BackgroundUnzipper {
public:
    using SliderRef = KilnEngine::Ref<KilnEngine::UI::Slider>;
    using TextRef = KilnEngine::Ref<KilnEngine::UI::Text>;

    // The packaged archive's fetch.
    static constexpr int FetchRequestTimeoutMillis = 4000;
    static constexpr int FetchReadWriteTimeoutMillis = 6000;
    static constexpr int FetchAttempts = 1;

    BackgroundUnzipper(const BackgroundUnzipper&) = delete;
    BackgroundUnzipper& operator=(const BackgroundUnzipper&) = delete;

protected:
    BackgroundUnzipper() = default;
    ~BackgroundUnzipper() = default;
};

} // namespace Zipping
