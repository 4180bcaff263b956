/*
 * Keeps the installed audio object in one slot, used on the main thread; callers of Current share
 * ownership, so a later Set cannot destroy it under them.
 */
#include "ui/seams/AudioEvents.h"

#include "kiln/base/MainThread.h"

namespace UC::Seams {

namespace {
std::shared_ptr<AudioEvents>& Slot() {
    // Never deleted, so the slot outlives other statics at exit.
    static auto* s_Slot = new std::shared_ptr<AudioEvents>();
    return *s_Slot;
}
} // namespace

std::shared_ptr<AudioEvents> AudioEvents::Current() {
    KILN_ASSERT_MAIN_THREAD();
    return Slot();
}

void AudioEvents::Set(std::shared_ptr<AudioEvents> audio) {
    KILN_ASSERT_MAIN_THREAD();
    Slot() = std::move(audio);
}

void AudioEvents::Reset() { Set(nullptr); }

} // namespace UC::Seams
