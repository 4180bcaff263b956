/*
 * Plays the component's clip on a pointer click, through an audio source that is looked up on
 * demand and kept in a function-level static.
 */
#include "ui/sound/ClickSfx.h"

#include "foundation/helper/Util.h"

#include "kiln/engine/audio/AudioSource.h"
#include "kiln/engine/render/Camera.h"

namespace UC::Sound {

using namespace KilnEngine;

Ref<AudioSource> ClickSfx::AudioSrc() {
    static Ref<AudioSource> s_AudioSrc;
    // Also true when an earlier click found no main camera, so the next click tries again.
    if (!s_AudioSrc) {
        if (const Ref<Camera> camera = Camera::main())
            s_AudioSrc = Helper::Util::GetOrAddComponent<AudioSource>(camera->gameObject());
    }
    return s_AudioSrc;
}

void ClickSfx::OnPointerClick(EventSystems::PointerEventData&) {
    if (!Clip) return;
    if (const Ref<AudioSource> source = AudioSrc()) source->PlayOneShot(Clip);
}

} // namespace UC::Sound
