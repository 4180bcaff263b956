#include "foundation/seams/sdk/SdkFacades.h"

#include "foundation/seams/sdk/NeutralSdkFacades.h"

#include <mutex>
#include <utility>

namespace Foundation::Seams {

namespace {

// Telemetry asks from worker threads, so the slot is guarded.
struct Slot {
    std::mutex lock;
    std::shared_ptr<ISdkFacades> facades = std::make_shared<NeutralSdkFacades>();
};

Slot& Installed() {
    static Slot s_Slot;
    return s_Slot;
}

} // namespace

std::shared_ptr<ISdkFacades> SdkFacades::Current() {
    Slot& slot = Installed();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.facades;
}

void SdkFacades::Set(std::shared_ptr<ISdkFacades> facades) {
    std::shared_ptr<ISdkFacades> next = facades ? std::move(facades) : std::make_shared<NeutralSdkFacades>();
    Slot& slot = Installed();
    std::shared_ptr<ISdkFacades> previous;
    {
        std::lock_guard<std::mutex> guard(slot.lock);
        previous = std::exchange(slot.facades, std::move(next));
    }
    // `previous` is released outside the lock: its destructor may call back in.
}

void SdkFacades::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
