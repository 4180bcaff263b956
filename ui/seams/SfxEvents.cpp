/*
 * Keeps one shared sound-event object for the click sounds.
 */
#include "ui/seams/SfxEvents.h"

namespace UC::Seams {

namespace {

std::shared_ptr<SfxEvents>& Held() {
    static std::shared_ptr<SfxEvents> s_Events;
    return s_Events;
}

} // namespace

// The pointer owns nothing: use it at once, before Set or Reset can drop the object.
SfxEvents* SfxEvents::Instance() { return Held().get(); }
void SfxEvents::Set(std::shared_ptr<SfxEvents> events) { Held() = std::move(events); }
void SfxEvents::Reset() { Held().reset(); }

} // namespace UC::Seams
